// One processing component as the module declares it to the host: the fields of the context
// record the host fills for every processing call (by field index), the component's properties
// and its processing callback. The host implements the descriptor; the module calls it.
#pragma once

#include "AAX_Errors.h"
#include "AAX_IPropertyMap.h"
#include "AAX_RenderContext.h"

#include <cstdint>

// The kinds of MIDI node a field can hold.
enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// The port types of a data input port.
enum AAX_EDataInPortType : int32_t
{
  AAX_eDataInPortType_Unbuffered = 0,
  AAX_eDataInPortType_Buffered = 1,
};

class AAX_IComponentDescriptor
{
public:
  virtual ~AAX_IComponentDescriptor() = default;

  virtual AAX_Result AddAudioIn(int32_t fieldIndex) = 0;
  virtual AAX_Result AddAudioOut(int32_t fieldIndex) = 0;
  virtual AAX_Result AddAudioBufferLength(int32_t fieldIndex) = 0;
  virtual AAX_Result AddClock(int32_t fieldIndex) = 0;
  virtual AAX_Result AddSideChainIn(int32_t fieldIndex) = 0;
  virtual AAX_Result AddMIDINode(int32_t fieldIndex, int32_t nodeType, const char* name, uint32_t mask) = 0;
  // `size` bytes that the host keeps for the instance and lets it initialise.
  virtual AAX_Result AddPrivateData(int32_t fieldIndex, int32_t size, uint32_t options) = 0;
  // A place the host writes packets of `packetSize` bytes into before each call.
  virtual AAX_Result AddDataInPort(int32_t fieldIndex, int32_t packetSize, int32_t portType) = 0;
  virtual AAX_Result AddMeters(int32_t fieldIndex, const uint32_t* meterIDs, uint32_t count) = 0;
  virtual AAX_Result AddAuxOutputStem(int32_t fieldIndex, int32_t stemFormat, const char* name) = 0;

  // A new property map owned by the descriptor; null when none can be made.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc callback, AAX_IPropertyMap* properties) = 0;
};

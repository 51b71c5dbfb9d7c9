// The framework's describe step: what a host learns of an effect at registration, built from
// the plug-in's compiled-in values into the host's collection.
#pragma once

#include "aax/AAX_ICollection.h"
#include "aax/AAX_IEffectDescriptor.h"
#include "aax/AAX_RenderContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace iplug {

// The values one effect is described with.
struct AAXEffectDescription
{
  const char* effectID;         // reverse-domain identifier
  const char* name;             // one name per line
  const char* manufacturerName;
  uint32_t packageVersion;      // major << 16 | minor << 8 | patch
  uint32_t category;            // AAX_EPlugInCategory bits
  int32_t manufacturerID;
  int32_t productID;
  const char* channelIOStr;     // layouts such as "1-1 2-2"; '.' separates buses
  // Type identifiers by layout position; layouts past the end get none.
  std::vector<int32_t> nativeIDs;
  std::vector<int32_t> offlineIDs;
  AAX_CProcessProc renderCallback;
  AAX_CreateEffectParametersProc createEffectParameters;
  AAX_CreateEffectGUIProc createEffectGUI;
};

// The four-character code that marks a type identifier as absent.
constexpr int32_t kAAXNoTypeID = 0x6E6F6E65; // 'none'

// What one component is described from. Defaults are the framework's; the describe step sets
// the layout's values.
struct AAXSetupInfo
{
  static constexpr int kMaxAdditionalMIDINodes = 15;
  static constexpr int kMaxAuxOutputStems = 32;

  bool needsGlobalMIDI = false;
  std::string globalMIDINodeName = "GlobalMIDI";
  uint32_t globalMIDIEventMask = 0xFFFF;
  bool needsInputMIDI = false;
  std::string inputMIDINodeName;
  uint32_t inputMIDIChannelMask = 1;
  int numAdditionalInputMIDINodes = 0;
  bool needsOutputMIDI = false;
  std::string outputMIDINodeName;
  uint32_t outputMIDIChannelMask = 1;
  bool needsTransport = true;
  std::string transportMIDINodeName = "Transport";
  std::vector<uint32_t> meterIDs;
  std::vector<std::string> auxOutputStemNames;
  std::vector<int32_t> auxOutputStemFormats;
  int32_t hybridInputStemFormat;
  int32_t hybridOutputStemFormat;
  int32_t inputStemFormat;
  int32_t outputStemFormat;
  bool usesClientGUI = false;
  bool canBypass = true;
  bool needsSideChainInput = false;
  int32_t manufacturerID = 0;
  int32_t productID = 0;
  int32_t nativeID = kAAXNoTypeID;
  int32_t offlineID = kAAXNoTypeID;
  bool supportsSaveRestore = true;
  int32_t alwaysProcess = 0;

  AAXSetupInfo();
};


// Describes the effect into the collection. A failing addition of a name, the category or a
// factory is combined into the result and keeps the effect out of the collection; a failing
// step of a component description throws AAX_CheckedResult::Exception.
AAX_Result DescribeAAXEffect(AAX_ICollection& collection, const AAXEffectDescription& description);

// Describes one component from its setup record and adds it to the effect; throws on failure.
void DescribeAAXComponent(AAX_IEffectDescriptor& effect, const AAXSetupInfo& setup, AAX_CProcessProc callback);

} // namespace iplug

// One effect as the module declares it: its names, categories, processing components and the
// factories through which the host later makes an instance's objects. Host-implemented.
#pragma once

#include "AAX_Errors.h"
#include "AAX_IComponentDescriptor.h"

#include <cstdint>

class AAX_IEffectParameters;
class AAX_IEffectGUI;

// The factories an effect registers, by number.
enum AAX_EProcPtrID : int32_t
{
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

// The category bits of an effect.
enum AAX_EPlugInCategory : uint32_t
{
  AAX_ePlugInCategory_None = 0x00000000,
  AAX_ePlugInCategory_EQ = 0x00000001,
  AAX_ePlugInCategory_Dynamics = 0x00000002,
  AAX_ePlugInCategory_PitchShift = 0x00000004,
  AAX_ePlugInCategory_Reverb = 0x00000008,
  AAX_ePlugInCategory_Delay = 0x00000010,
  AAX_ePlugInCategory_Modulation = 0x00000020,
  AAX_ePlugInCategory_Harmonic = 0x00000040,
};

class AAX_IEffectDescriptor
{
public:
  virtual ~AAX_IEffectDescriptor() = default;

  // A new component descriptor owned by the effect descriptor; null when none can be made.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  // `proc` is one of the factory signatures above, as `procID` says.
  virtual AAX_Result AddProcPtr(void* proc, int32_t procID) = 0;
};

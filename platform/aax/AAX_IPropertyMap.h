// The properties of one processing component: numbered 32-bit values, kept in the order they
// were added. The host implements the map; the module only adds to it.
#pragma once

#include "AAX_Errors.h"

#include <cstdint>

// The property numbers a component description can carry.
enum AAX_EProperty : int32_t
{
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_Constraint_AlwaysProcess = 56,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_HybridOutputStemFormat = 90,
  AAX_eProperty_HybridInputStemFormat = 91,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_UsesClientGUI = 151,
  AAX_eProperty_Constraint_MultiMonoSupport = 300,
  AAX_eProperty_SupportsSaveRestore = 304,
  AAX_eProperty_UsesTransport = 306,
};

class AAX_IPropertyMap
{
public:
  virtual ~AAX_IPropertyMap() = default;
  virtual AAX_Result AddProperty(int32_t property, int32_t value) = 0;
};

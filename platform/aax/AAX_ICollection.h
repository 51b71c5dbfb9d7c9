// What a module describes itself into at registration: its effects, its package name and
// version and its manufacturer. The host implements the collection and reads the result back
// through the plug-in definition the collection hands out.
#pragma once

#include "AAX_Errors.h"
#include "AAX_IEffectDescriptor.h"

#include <cstdint>

// The host's own record of a registered module; the module only passes it on.
class AAX_IPluginDefinition;

class AAX_ICollection
{
public:
  virtual ~AAX_ICollection() = default;

  // A new effect descriptor owned by the collection; null when none can be made.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
  // Null when the collection cannot provide one.
  virtual AAX_IPluginDefinition* GetPluginDefinition() = 0;
};

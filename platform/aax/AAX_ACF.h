// The module's entry points as a host finds them by name, and the host object it passes them.
// Every entry point returns an AAX result; only these seven names are exported.
#pragma once

#include "AAX_Errors.h"

#include <cstdint>

class AAX_ICollection;
class AAX_IHostServices;
class AAX_IPluginDefinition;

// What the host passes to the entry points: its services, and a new collection to describe
// the module into at each registration. Both stay the host's; the module keeps no reference
// past shutdown.
class AAX_IACFHost
{
public:
  virtual ~AAX_IACFHost() = default;
  // May be null: a host without services gets no assertion or trace reports.
  virtual AAX_IHostServices* GetHostServices() = 0;
  // May be null when the host cannot make one.
  virtual AAX_ICollection* NewCollection() = 0;
};

// A 128-bit class or interface identifier.
struct AAX_CID
{
  uint8_t bytes[16];
};

extern "C" {
using ACFStartupProc = AAX_Result (*)(AAX_IACFHost* host);
using ACFShutdownProc = AAX_Result (*)(AAX_IACFHost* host);
using ACFRegisterPluginProc = AAX_Result (*)(AAX_IACFHost* host, AAX_IPluginDefinition** definition);
using ACFRegisterComponentProc = AAX_Result (*)(AAX_IACFHost* host, uint32_t index, void** component);
using ACFGetClassFactoryProc = AAX_Result (*)(AAX_IACFHost* host, const AAX_CID* classID, const AAX_CID* interfaceID,
                                              void** factory);
using ACFCanUnloadNowProc = AAX_Result (*)(AAX_IACFHost* host);
using ACFGetSDKVersionProc = AAX_Result (*)(uint64_t* version);
}

// The SDK version a module built against this interface reports.
constexpr uint64_t kAAX_SDKVersion = 0x00000204013449EAull;

/*
 * Builds the description the module hands a host at registration: identity from the config and
 * identity headers, the harmonic category, the I/O text with a mono and a stereo type identifier,
 * and the render, parameter and GUI factories.
 */
#include "CorvaleDescription.h"

#include "plugin/Config.h"
#include "plugin/Identity.h"
#include "platform/IPlugAAXFactory.h"
#include "platform/IPlugAAXRenderCallback.h"

namespace corvale {

const iplug::AAXEffectDescription& AAXDescription()
{
  // A function-local static is built once, on the first call, and lives until unload, so the
  // returned reference stays valid.
  static const iplug::AAXEffectDescription description{
    CORVALE_AAX_EFFECT_ID,
    kConfig.pluginName,
    CORVALE_BRAND,
    static_cast<uint32_t>(kConfig.vendorVersion),
    AAX_ePlugInCategory_Harmonic,
    kConfig.mfrID,
    kConfig.uniqueID,
    kConfig.channelIOStr,
    // One type identifier per layout of the I/O text: mono, then stereo.
    {iplug::FourCharCode("IEF1"), iplug::FourCharCode("IEF2")},
    {iplug::FourCharCode("IEA1"), iplug::FourCharCode("IEA2")},
    &iplug::IPlugAAXRenderCallback,
    &iplug::CreateEffectParameters,
    &iplug::CreateEffectGUI,
  };
  return description;
}

} // namespace corvale

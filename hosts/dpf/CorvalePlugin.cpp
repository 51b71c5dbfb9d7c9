// The entry point of Corvale's DPF plug-ins (LV2, VST3, CLAP and the JACK standalone): the
// instance DPF drives is Corvale itself, compiled with the DPF API base. Compiled once per
// plug-in; its DistrhoPluginInfo.h says which.
#include "DistrhoPlugin.hpp"

#include "DpfParameters.h"
#include "plugin/Corvale.h"

START_NAMESPACE_DISTRHO

Plugin* createPlugin()
{
  iplug::InstanceInfo info;
  info.label = CORVALE_DPF_LABEL;
  info.maker = CORVALE_DPF_MAKER;
  info.description = "Console microphone/line preamplifier: stepped gain into a saturating amplifier, "
                     "polarity, high-pass and low-pass filters and output trim.";
  info.license = CORVALE_LICENSE;
  const char* id = CORVALE_DPF_UNIQUE_ID;
  info.uniqueID = d_cconst(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]), static_cast<uint8_t>(id[2]),
                           static_cast<uint8_t>(id[3]));
  info.paramSymbols = corvale::ParamSymbols();
  return new Corvale(info);
}

END_NAMESPACE_DISTRHO

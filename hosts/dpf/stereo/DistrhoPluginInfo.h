// "Corvale": two in, two out, under its identifiers from plugin/Identity.h.
#pragma once

#include "plugin/Identity.h"

#define DISTRHO_PLUGIN_NAME CORVALE_STEREO_NAME
#define CORVALE_DPF_LABEL CORVALE_STEREO_LABEL
#define DISTRHO_PLUGIN_URI CORVALE_STEREO_LV2_URI
#define DISTRHO_PLUGIN_CLAP_ID CORVALE_STEREO_CLAP_ID
// createPlugin packs this id's first four characters into DPF's unique id.
#define CORVALE_DPF_UNIQUE_ID CORVALE_STEREO_DPF_ID
// The stereo build differs from the mono build only in these channel counts, the identifiers and
// the stereo category tags.
#define DISTRHO_PLUGIN_NUM_INPUTS 2
#define DISTRHO_PLUGIN_NUM_OUTPUTS 2
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Distortion|Stereo"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "distortion", "stereo"

#include "CorvaleDpfInfo.h"

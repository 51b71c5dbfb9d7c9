// "Corvale Mono": one in, one out, under its identifiers from plugin/Identity.h.
#pragma once

#include "plugin/Identity.h"

#define DISTRHO_PLUGIN_NAME CORVALE_MONO_NAME
#define CORVALE_DPF_LABEL CORVALE_MONO_LABEL
#define DISTRHO_PLUGIN_URI CORVALE_MONO_LV2_URI
#define DISTRHO_PLUGIN_CLAP_ID CORVALE_MONO_CLAP_ID
#define CORVALE_DPF_UNIQUE_ID CORVALE_MONO_DPF_ID
#define DISTRHO_PLUGIN_NUM_INPUTS 1
#define DISTRHO_PLUGIN_NUM_OUTPUTS 1
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Distortion|Mono"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "distortion", "mono"

#include "CorvaleDpfInfo.h"

// "Corvale": two in, two out. Released identifiers: never change them.
#pragma once

#define DISTRHO_PLUGIN_NAME "Corvale"
#define CORVALE_DPF_LABEL "Corvale"
#define DISTRHO_PLUGIN_URI "urn:veltmark:corvale"
#define DISTRHO_PLUGIN_CLAP_ID "com.veltmark.corvale"
#define CORVALE_DPF_UNIQUE_ID "CVL2"
#define DISTRHO_PLUGIN_NUM_INPUTS 2
#define DISTRHO_PLUGIN_NUM_OUTPUTS 2
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Distortion|Stereo"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "distortion", "stereo"

#include "CorvaleDpfInfo.h"

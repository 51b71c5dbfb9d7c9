// "Corvale Mono": one in, one out. Released identifiers: never change them.
#pragma once

#define DISTRHO_PLUGIN_NAME "Corvale Mono"
#define CORVALE_DPF_LABEL "CorvaleMono"
#define DISTRHO_PLUGIN_URI "urn:veltmark:corvale-mono"
#define DISTRHO_PLUGIN_CLAP_ID "com.veltmark.corvale-mono"
#define CORVALE_DPF_UNIQUE_ID "CVL1"
#define DISTRHO_PLUGIN_NUM_INPUTS 1
#define DISTRHO_PLUGIN_NUM_OUTPUTS 1
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Fx|Distortion|Mono"
#define DISTRHO_PLUGIN_CLAP_FEATURES "audio-effect", "distortion", "mono"

#include "CorvaleDpfInfo.h"

// What the stereo and the mono plug-in have in common, for DPF. Each plug-in's own
// DistrhoPluginInfo.h sets its name, identifiers and channels, then includes this. The values
// come from plugin/Identity.h.
#pragma once

#define CORVALE_DPF_MAKER CORVALE_BRAND
// The maker's four-character code and the brand MOD-style LV2 hosts group plug-ins under.
#define DISTRHO_PLUGIN_BRAND_ID CORVALE_MAKER_CODE
#define DISTRHO_PLUGIN_BRAND CORVALE_BRAND

#define DISTRHO_PLUGIN_HAS_UI 1
#define DISTRHO_UI_USE_CAIRO 1
#define DISTRHO_UI_USER_RESIZABLE 0
#define DISTRHO_UI_DEFAULT_WIDTH CORVALE_EDITOR_WIDTH
#define DISTRHO_UI_DEFAULT_HEIGHT CORVALE_EDITOR_HEIGHT

#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#define DISTRHO_PLUGIN_IS_SYNTH 0
#define DISTRHO_PLUGIN_WANT_LATENCY 1
#define DISTRHO_PLUGIN_WANT_PROGRAMS 1
#define DISTRHO_PLUGIN_WANT_STATE 1
#define DISTRHO_PLUGIN_WANT_FULL_STATE 1
#define DISTRHO_PLUGIN_WANT_MIDI_INPUT 0
#define DISTRHO_PLUGIN_WANT_MIDI_OUTPUT 0
#define DISTRHO_PLUGIN_WANT_TIMEPOS 0

#define DISTRHO_PLUGIN_LV2_CATEGORY "lv2:AmplifierPlugin"

// The symbols under which LV2 hosts (and our own tools) name the nine parameters, in index
// order: each parameter's name in lower case, a space turned into an underscore. DPF indices
// 0..8 are the parameters; index 9 is the host's bypass. Released symbols never change.
#pragma once

#include "plugin/Parameters.h"

namespace corvale {

constexpr const char* kParamSymbols[kNumParams] = {
  "gain",            // kGain
  "output",          // kOutput, in dB
  "highpass_filter", // kHpf
  "lowpass_filter",  // kLpf
  "filter_bypass",   // kFilterBypass, 1 puts the filters in
  "preamp_bypass",   // kPreampBypass, 1 puts the amplifier in
  "mic_pre",         // kMicPre
  "phase",           // kPhase
  "oversampling",    // kOversampling
};

// The DPF index of the host's bypass, after the nine.
constexpr int kHostBypassIndex = kNumParams;
constexpr int kDpfParamCount = kNumParams + 1;

} // namespace corvale

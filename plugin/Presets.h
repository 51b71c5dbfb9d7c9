// The factory presets: named starting points, each a value for every parameter. Hosts show them
// as LV2 presets and as programs; nothing else holds preset data.
#pragma once

#include "Parameters.h"

namespace corvale {

struct Preset
{
  const char* name;
  double values[kNumParams]; // in index order, in each parameter's own units
};

constexpr int kNumPresets = 6;
extern const Preset kPresets[kNumPresets];

} // namespace corvale

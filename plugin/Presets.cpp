#include "Presets.h"

namespace corvale {

// Columns: gain step, output dB, high-pass, low-pass, filter in, preamp in, mic pre, phase,
// oversampling. Output trims bring the louder settings back near the input's level.
const Preset kPresets[kNumPresets] = {
  {"Clean Line Input", {4, 0.0, 0, 0, 0, 1, 0, 0, 0}},
  {"Warm Vocal Mic", {7, -12.0, 2, 0, 1, 1, 1, 0, 1}},
  {"Pushed Drum Bus", {8, -15.0, 1, 0, 1, 1, 0, 0, 1}},
  {"Telephone Filter", {5, -2.0, 4, 4, 1, 1, 0, 0, 0}},
  {"Bass DI", {6, -8.0, 0, 2, 1, 1, 0, 0, 1}},
  {"Filters Only", {4, 0.0, 3, 1, 1, 0, 0, 0, 0}},
};

} // namespace corvale

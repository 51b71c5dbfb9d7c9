#include "Presets.h"

namespace corvale {

// Columns: gain step, output dB, high-pass, low-pass, filter in, preamp in, mic pre, phase,
// oversampling.
//
// Gain drives the amplifier at a constant small-signal level, so a higher step adds saturation,
// not loudness: the trims do not take gain back out. Each one returns program material at
// -18 dBFS RMS (a drum-and-bass loop under a voice-range sweep) to within a fraction of a dB of
// its input's RMS: the saturation's loss on the driven presets, the band the filters remove on
// the filtered ones. A narrow band-pass cannot keep the level of every signal at once; a tone
// inside its band comes out louder by what the program loses outside it.
const Preset kPresets[kNumPresets] = {
  {"Clean Line Input", {4, 0.0, 0, 0, 0, 1, 0, 0, 0}},
  {"Warm Vocal Mic", {7, 0.5, 2, 0, 1, 1, 1, 0, 1}},
  {"Pushed Drum Bus", {8, 0.0, 1, 0, 1, 1, 0, 0, 1}},
  {"Telephone Filter", {5, 7.5, 4, 4, 1, 1, 0, 0, 0}},
  {"Bass DI", {6, 0.0, 0, 2, 1, 1, 0, 0, 1}},
  {"Filters Only", {4, 4.5, 3, 1, 1, 0, 0, 0, 0}},
};

} // namespace corvale

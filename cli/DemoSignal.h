// The demo's program material: a drum-and-bass loop with a voice-range sweep over it.
#pragma once

#include <vector>

namespace cli {

struct StereoSignal
{
  int rate = 0;
  std::vector<float> left;
  std::vector<float> right;
};

// Six seconds at `rate`, the same samples on every run (no clock, no library random
// numbers), so demo renders can be compared between builds and machines.
StereoSignal SynthesiseDemoSignal(int rate);

} // namespace cli

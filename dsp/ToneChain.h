// The fixed parts of the chain around the amplifier: the colouring networks either side of
// it, and the entry of a host sample into the single-precision chain.
#pragma once

#include "Biquad.h"

#include <cmath>

namespace tone {

struct ColouringSection
{
  BiquadType type;
  double frequencyHz;
  double q;
  double gainDb;
};

// The two colourings are near mirror images either side of the saturation, so the stage's
// harmonics are what is left coloured. The band-pass is so wide (q 0.0004) that it is flat
// over the audio band and only blocks DC and the lowest few hertz.
constexpr ColouringSection kPreLowShelf = {kBiquadLowShelf, 100.0, 0.8, -3.0};
constexpr ColouringSection kPrePeak = {kBiquadPeak, 850.0, 0.28, 2.0};
constexpr ColouringSection kPreHighShelf = {kBiquadHighShelf, 4030.0, 0.28, -1.5};
constexpr ColouringSection kPostLowShelf = {kBiquadLowShelf, 110.0, 0.8, 3.1};
constexpr ColouringSection kPostPeak = {kBiquadPeak, 830.0, 0.28, -1.7};
constexpr ColouringSection kPostHighShelf = {kBiquadHighShelf, 4000.0, 0.28, 1.7};
constexpr ColouringSection kPostBandpass = {kBiquadBandpass, 5000.0, 0.0004, 0.0};

// Both channels' sections of a stage have the same design: it is made once and copied into
// both lanes. The states run on.
inline void Design(BiquadPair& pair, const ColouringSection& section, double sampleRate)
{
  Biquad design;
  design.Set(section.type, section.frequencyHz / sampleRate, section.q, section.gainDb);
  pair.SetCoefficients(design, design);
}

// The host sample plus the anti-denormal offset, rounded to single precision as the chain's
// float sections expect. A sample that is not finite, or too large for a float, enters as
// silence instead: one bad sample from a host must not latch the recursive filters into NaN
// or infinity for the rest of the session.
inline float EnterChain(double input, double antiDenormal)
{
  const double sum = input + antiDenormal;
  // 0x1.ffffffp127 is the midpoint between FLT_MAX and 2^128: from there on, rounding to
  // float gives infinity.
  if (!std::isfinite(input) || !(std::fabs(sum) < 0x1.ffffffp127))
    return 0.0f;
  return static_cast<float>(sum);
}

// Both channels at once, lane for lane the same as the one above: an input that is not finite
// makes the sum not finite too, so the one test of the sum's size covers both cases.
inline Lanes EnterChain(Lanes input, Lanes antiDenormal)
{
  const __m128d sum = _mm_add_pd(input.v, antiDenormal.v);
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), sum);
  const __m128d fits = _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1.ffffffp127)); // false for NaN
  return RoundToFloat(Lanes(_mm_and_pd(fits, sum)));
}

} // namespace tone

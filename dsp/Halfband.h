// Linear-phase half-band FIR filters for the factor-two rate changes of the chain.
//
// Both kernels are zero at every even offset from the centre except the centre itself, so only
// the odd taps are multiplied. Skipping a zero tap drops the addition of a (signed) zero to the
// running sum, which cannot change a finite result beyond the sign of an exact zero, and both
// filters' callers add a non-zero offset or further non-zero terms after that.
//
// The delay lines are stored twice over (a mirrored ring buffer), so every window of the last
// N inputs is contiguous without moving the whole line on every call.
#pragma once

#include <array>

namespace halfband {

// Taps at offsets 1, 3, 5, ... from the centre; the centre tap is 0.5.
constexpr std::array<double, 32> kInterpolatorTaps = {
  0.317956,  -0.105047, 0.061915,  -0.043056, 0.032309,  -0.025272, 0.020254,  -0.01647,
  0.013505,  -0.011119, 0.009163,  -0.007542, 0.006187,  -0.005051, 0.004099,  -0.003301,
  0.002635,  -0.002082, 0.001627,  -0.001255, 0.000954,  -0.000713, 0.000524,  -0.000377,
  0.000264,  -0.00018,  0.000118,  -7.5e-05,  4.5e-05,   -2.5e-05,  1.2e-05,   -5e-06,
};

constexpr std::array<double, 16> kDecimatorTaps = {
  0.316897, -0.101933, 0.056928, -0.036479, 0.0245,    -0.016631, 0.011189, -0.007364,
  0.00469,  -0.002862, 0.001653, -0.000891, 0.000438,  -0.000189, 6.7e-05,  -1.6e-05,
};

} // namespace halfband

// 129 taps, one sample in and one out per call, at the doubled rate. Delay: 64 samples.
struct HalfbandFilter
{
  static constexpr int kLength = 129;

  // Added to every input and taken off every output with alternating sign, so that on digital
  // silence the delay line holds values near 1e-15 rather than denormals.
  double offset = 1e-15;
  int newest = 0;                  // ring position of d1
  double line[2 * kLength] = {};   // d(i) is line[newest + i - 1]

  void Reset()
  {
    // offset keeps its value and sign: the alternation runs on across a reset.
    for (double& d : line)
      d = 0.0;
    newest = 0;
  }

  double Process(double input)
  {
    offset = -offset;
    const double u = input + offset;
    newest = (newest == 0) ? kLength - 1 : newest - 1;
    line[newest] = u;
    line[newest + kLength] = u;

    const double* d = line + newest - 1; // d[i] is d(i), i = 1..129
    // Outermost pair first, inwards to the centre: tap at offset 63 pairs d(2) with d(128).
    double sum = halfband::kInterpolatorTaps[31] * (d[2] + d[128]);
    for (int j = 30; j >= 0; --j)
    {
      const int i = 65 - (2 * j + 1); // d(65 - o) pairs with d(65 + o) for tap offset o
      sum = sum + halfband::kInterpolatorTaps[static_cast<size_t>(j)] * (d[i] + d[130 - i]);
    }
    sum = sum + 0.5 * d[65];
    return sum - offset;
  }
};

// 65 taps, two doubled-rate samples in (earlier first), one base-rate sample out with a gain of
// two, which restores the level that zero stuffing in front of it halved. Delay: 32 samples of
// the doubled rate.
struct HalfbandDecimator
{
  static constexpr int kLength = 66; // d0 .. d65
  int newest = 0;                    // ring position of d0
  double line[2 * kLength] = {};     // d(i) is line[newest + i]

  void Reset() { *this = HalfbandDecimator(); }

  double Process(double first, double second)
  {
    newest = (newest < 2) ? newest + kLength - 2 : newest - 2;
    line[newest] = second;
    line[newest + kLength] = second;
    line[newest + 1] = first;
    line[newest + 1 + kLength] = first;

    const double* d = line + newest; // d[i] is d(i), i = 0..65
    // The tap at offset o pairs d(33 - o) with d(33 + o).
    double sum = halfband::kDecimatorTaps[15] * (d[2] + d[64]);
    for (int j = 14; j >= 0; --j)
    {
      const int i = 33 - (2 * j + 1);
      sum = sum + halfband::kDecimatorTaps[static_cast<size_t>(j)] * (d[i] + d[66 - i]);
    }
    sum = sum + 0.5 * d[33];
    return sum + sum;
  }
};

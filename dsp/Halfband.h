// Linear-phase half-band FIR filters for the factor-two rate changes of the chain.
//
// Both kernels are zero at every even offset from the centre except the centre itself, so only
// the odd taps are multiplied. Skipping a zero tap drops the addition of a (signed) zero to the
// running sum, which cannot change a finite result beyond the sign of an exact zero, and both
// filters' callers add a non-zero offset or further non-zero terms after that.
//
// The sums run from the outermost pair of taps inwards and end with the centre tap; that order
// is part of the result, so it is never reassociated. What is left to gain speed is running
// several independent filters side by side: `Outputs` forms the sums of N windows in one pass,
// N dependency chains that the CPU overlaps, each added in exactly the order of a lone call.
//
// The delay lines are mirrored ring buffers: every window of the last inputs is contiguous
// without moving the whole line on every call, and one spare slot keeps the previous window
// intact for one more push, so two pushes can be summed together.
#pragma once

#include <array>
#include <cstddef>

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

// Sums of N windows of a symmetric half-band kernel with `taps` at odd offsets 1, 3, ... and
// 0.5 at the centre; centre[n] points at the centre sample of window n, older samples at
// higher addresses. Each window is summed outermost pair first, inwards, centre last.
template <size_t N, size_t T>
inline void OddTapSums(const std::array<double, T>& taps, const double* const (&centre)[N], double (&sum)[N])
{
  constexpr int outer = static_cast<int>(2 * T - 1);
  for (size_t n = 0; n < N; ++n)
    sum[n] = taps[T - 1] * (centre[n][-outer] + centre[n][outer]);
  for (int t = static_cast<int>(T) - 2; t >= 0; --t)
  {
    const int o = 2 * t + 1;
    for (size_t n = 0; n < N; ++n)
      sum[n] = sum[n] + taps[static_cast<size_t>(t)] * (centre[n][-o] + centre[n][o]);
  }
  for (size_t n = 0; n < N; ++n)
    sum[n] = sum[n] + 0.5 * centre[n][0];
}

} // namespace halfband

// 129 taps, one sample in and one out per call, at the doubled rate. Delay: 64 samples.
struct HalfbandFilter
{
  static constexpr int kTaps = 129;
  static constexpr int kRing = kTaps + 1;

  // Added to every input and taken off every output with alternating sign, so that on digital
  // silence the delay line holds values near 1e-15 rather than denormals.
  double offset = 1e-15;
  int newest = 0;               // ring position of the newest input
  double line[2 * kRing] = {};  // the n-th newest input is line[newest + n - 1]

  void Reset()
  {
    // offset keeps its value and sign: the alternation runs on across a reset.
    for (double& d : line)
      d = 0.0;
    newest = 0;
  }

  // One input in; the window it completes, for `Outputs`.
  struct Window
  {
    const double* centre;
    double offset;
  };
  Window Push(double input)
  {
    offset = -offset;
    const double u = input + offset;
    newest = (newest == 0) ? kRing - 1 : newest - 1;
    line[newest] = u;
    line[newest + kRing] = u;
    return {line + newest + 64, offset};
  }

  template <size_t N>
  static void Outputs(const Window (&windows)[N], double (&out)[N])
  {
    const double* centres[N];
    for (size_t n = 0; n < N; ++n)
      centres[n] = windows[n].centre;
    double sums[N];
    halfband::OddTapSums(halfband::kInterpolatorTaps, centres, sums);
    for (size_t n = 0; n < N; ++n)
      out[n] = sums[n] - windows[n].offset;
  }

  double Process(double input)
  {
    const Window windows[1] = {Push(input)};
    double out[1];
    Outputs(windows, out);
    return out[0];
  }
};

// 65 taps, two doubled-rate samples in (earlier first), one base-rate sample out with a gain of
// two, which restores the level that zero stuffing in front of it halved. Delay: 32 samples of
// the doubled rate.
//
// The newest (second) sample sits on a zero tap, so it only counts from the next call on; the
// first sample reaches the output through the centre tap sixteen calls later.
struct HalfbandDecimator
{
  static constexpr int kRing = 66;
  int newest = 0;               // ring position of the newest (second) input
  double line[2 * kRing] = {};  // d(i), the i-th input back, is line[newest + i]

  void Reset() { *this = HalfbandDecimator(); }

  const double* Push(double first, double second)
  {
    newest = (newest < 2) ? newest + kRing - 2 : newest - 2;
    line[newest] = second;
    line[newest + kRing] = second;
    line[newest + 1] = first;
    line[newest + 1 + kRing] = first;
    return line + newest + 33; // the centre, d(33)
  }

  template <size_t N>
  static void Outputs(const double* const (&centres)[N], double (&out)[N])
  {
    double sums[N];
    halfband::OddTapSums(halfband::kDecimatorTaps, centres, sums);
    for (size_t n = 0; n < N; ++n)
      out[n] = sums[n] + sums[n];
  }

  double Process(double first, double second)
  {
    const double* const centres[1] = {Push(first, second)};
    double out[1];
    Outputs(centres, out);
    return out[0];
  }
};

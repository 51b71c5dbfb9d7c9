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
//
// V is double for one channel or Lanes for the left and right channel of the chain side by
// side: the two channels' filters always take the same number of inputs, so their offsets
// alternate in step and one offset serves both lanes.
#pragma once

#include "Lanes.h"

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

// Each tap twice, side by side, so that both lanes of a Lanes sum load their tap in one go.
template <size_t T>
struct TapPairs
{
  alignas(16) double v[2 * T];
};

template <size_t T>
constexpr TapPairs<T> Doubled(const std::array<double, T>& taps)
{
  TapPairs<T> pairs{};
  for (size_t t = 0; t < T; ++t)
    pairs.v[2 * t] = pairs.v[2 * t + 1] = taps[t];
  return pairs;
}

inline constexpr TapPairs<32> kInterpolatorTapPairs = Doubled(kInterpolatorTaps);
inline constexpr TapPairs<16> kDecimatorTapPairs = Doubled(kDecimatorTaps);

inline double LoadTap(const double* pair, double /*as*/) { return pair[0]; }
inline Lanes LoadTap(const double* pair, Lanes /*as*/) { return Lanes(_mm_load_pd(pair)); }

// Sums of N windows of a symmetric half-band kernel with `taps` at odd offsets 1, 3, ... and
// 0.5 at the centre; centre[n] points at the centre sample of window n, older samples at
// higher addresses. Each window is summed outermost pair first, inwards, centre last: the
// odd-tap part first, then the centre.
template <typename V, size_t N, size_t T>
inline void OddTapPartials(const TapPairs<T>& taps, const V* const (&centre)[N], V (&sum)[N])
{
  constexpr int outer = static_cast<int>(2 * T - 1);
  for (size_t n = 0; n < N; ++n)
    sum[n] = LoadTap(&taps.v[2 * (T - 1)], V()) * (centre[n][-outer] + centre[n][outer]);
#pragma GCC unroll 32
  for (int t = static_cast<int>(T) - 2; t >= 0; --t)
  {
    const int o = 2 * t + 1;
    const V tap = LoadTap(&taps.v[2 * t], V());
    for (size_t n = 0; n < N; ++n)
      sum[n] = sum[n] + tap * (centre[n][-o] + centre[n][o]);
  }
}

template <typename V>
inline V WithCentre(V partial, const V* centre)
{
  return partial + 0.5 * centre[0];
}

template <typename V, size_t N, size_t T>
inline void OddTapSums(const TapPairs<T>& taps, const V* const (&centre)[N], V (&sum)[N])
{
  OddTapPartials(taps, centre, sum);
  for (size_t n = 0; n < N; ++n)
    sum[n] = WithCentre(sum[n], centre[n]);
}

} // namespace halfband

// 129 taps, one sample in and one out per call, at the doubled rate. Delay: 64 samples.
template <typename V>
struct HalfbandFilterT
{
  static constexpr int kTaps = 129;
  static constexpr int kRing = kTaps + 1;

  // Added to every input and taken off every output with alternating sign, so that on digital
  // silence the delay line holds values near 1e-15 rather than denormals.
  double offset = 1e-15;
  int newest = 0;          // ring position of the newest input
  V line[2 * kRing] = {};  // the n-th newest input is line[newest + n - 1]

  void Reset()
  {
    // offset keeps its value and sign: the alternation runs on across a reset.
    for (V& d : line)
      d = V();
    newest = 0;
  }

  // One input in; the window it completes, for `Outputs`.
  struct Window
  {
    const V* centre;
    double offset;
  };
  Window Push(V input)
  {
    offset = -offset;
    const V u = input + offset;
    newest = (newest == 0) ? kRing - 1 : newest - 1;
    line[newest] = u;
    line[newest + kRing] = u;
    return {line + newest + 64, offset};
  }

  template <size_t N>
  static void Outputs(const Window (&windows)[N], V (&out)[N])
  {
    const V* centres[N];
    for (size_t n = 0; n < N; ++n)
      centres[n] = windows[n].centre;
    V sums[N];
    halfband::OddTapSums(halfband::kInterpolatorTapPairs, centres, sums);
    for (size_t n = 0; n < N; ++n)
      out[n] = sums[n] - windows[n].offset;
  }

  V Process(V input)
  {
    const Window windows[1] = {Push(input)};
    V out[1];
    Outputs(windows, out);
    return out[0];
  }
};

using HalfbandFilter = HalfbandFilterT<double>;
using HalfbandFilterPair = HalfbandFilterT<Lanes>;

// Interpolation by two with a HalfbandFilter: each sample goes in followed by a stuffed zero.
// The outputs are those of two Process calls, bit for bit.
//
// A stuffed zero enters the delay line as 0 + offset, and with the pushes in pairs the offset
// has the same sign at every zero, so once 64 zeros in a row have stored the same value, every
// odd-offset entry of the window that a sample completes holds that value: the odd-tap part of
// its sum is the same number every time. It is formed once, in the filter's own order from the
// filter's own window, and reused while the run lasts; only the centre is added per sample.
template <typename V>
struct StuffingInterpolatorT
{
  static constexpr int kSettledRun = 64; // stuffed entries at odd offsets from the centre

  HalfbandFilterT<V> filter;
  int stuffedRun = 0;   // zeros in a row, since the line was cleared, that stored `stuffed`
  double stuffed = 0.0; // what they stored
  bool partialKnown = false;
  V partial{}; // the odd-tap part over a window of `stuffed` values

  void Reset()
  {
    filter.Reset();
    stuffedRun = 0;
    partialKnown = false;
  }

  void Process(V sample, V& afterSample, V& afterZero)
  {
    const bool settled = stuffedRun >= kSettledRun;
    const typename HalfbandFilterT<V>::Window real = filter.Push(sample);
    const typename HalfbandFilterT<V>::Window zero = filter.Push(V());
    if (settled)
    {
      if (!partialKnown)
      {
        const V* const centres[1] = {real.centre};
        V sums[1];
        halfband::OddTapPartials(halfband::kInterpolatorTapPairs, centres, sums);
        partial = sums[0];
        partialKnown = true;
      }
      afterSample = halfband::WithCentre(partial, real.centre) - real.offset;
      const typename HalfbandFilterT<V>::Window windows[1] = {zero};
      V out[1];
      HalfbandFilterT<V>::Outputs(windows, out);
      afterZero = out[0];
    }
    else
    {
      const typename HalfbandFilterT<V>::Window windows[2] = {real, zero};
      V out[2];
      HalfbandFilterT<V>::Outputs(windows, out);
      afterSample = out[0];
      afterZero = out[1];
    }
    // 0 + offset is the offset itself, whatever its sign.
    if (stuffedRun > 0 && zero.offset == stuffed)
      stuffedRun = stuffedRun < kSettledRun ? stuffedRun + 1 : kSettledRun;
    else
    {
      stuffed = zero.offset;
      stuffedRun = 1;
      partialKnown = false;
    }
  }
};

using StuffingInterpolatorPair = StuffingInterpolatorT<Lanes>;
using StuffingInterpolator = StuffingInterpolatorT<double>;

// 65 taps, two doubled-rate samples in (earlier first), one base-rate sample out with a gain of
// two, which restores the level that zero stuffing in front of it halved. Delay: 32 samples of
// the doubled rate.
//
// The newest (second) sample sits on a zero tap, so it only counts from the next call on; the
// first sample reaches the output through the centre tap sixteen calls later.
template <typename V>
struct HalfbandDecimatorT
{
  static constexpr int kRing = 66;
  int newest = 0;          // ring position of the newest (second) input
  V line[2 * kRing] = {};  // d(i), the i-th input back, is line[newest + i]

  void Reset() { *this = HalfbandDecimatorT(); }

  const V* Push(V first, V second)
  {
    newest = (newest < 2) ? newest + kRing - 2 : newest - 2;
    line[newest] = second;
    line[newest + kRing] = second;
    line[newest + 1] = first;
    line[newest + 1 + kRing] = first;
    return line + newest + 33; // the centre, d(33)
  }

  template <size_t N>
  static void Outputs(const V* const (&centres)[N], V (&out)[N])
  {
    V sums[N];
    halfband::OddTapSums(halfband::kDecimatorTapPairs, centres, sums);
    for (size_t n = 0; n < N; ++n)
      out[n] = sums[n] + sums[n];
  }

  V Process(V first, V second)
  {
    const V* const centres[1] = {Push(first, second)};
    V out[1];
    Outputs(centres, out);
    return out[0];
  }
};

using HalfbandDecimator = HalfbandDecimatorT<double>;
using HalfbandDecimatorPair = HalfbandDecimatorT<Lanes>;

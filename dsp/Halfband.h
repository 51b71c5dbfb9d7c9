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
// without moving the whole line on every call, and spare slots keep earlier windows intact for
// a chunk's worth of further pushes, so the chain can push a whole chunk and then sum all of
// its windows, four at a time.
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

// The sums of `count` windows, four at a time: a lone window's sum is a chain of dependent
// additions, four side by side keep the adder busy. Each is still added in its own order.
template <typename V, size_t T>
inline void OddTapSumsOf(const TapPairs<T>& taps, const V* const* centres, int count, V* sums)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
  {
    const V* const group[4] = {centres[i], centres[i + 1], centres[i + 2], centres[i + 3]};
    V out[4];
    OddTapSums(taps, group, out);
    for (int n = 0; n < 4; ++n)
      sums[i + n] = out[n];
  }
  for (; i < count; ++i)
  {
    const V* const one[1] = {centres[i]};
    V out[1];
    OddTapSums(taps, one, out);
    sums[i] = out[0];
  }
}

} // namespace halfband

// 129 taps, one sample in and one out per call, at the doubled rate. Delay: 64 samples.
template <typename V>
struct HalfbandFilterT
{
  static constexpr int kTaps = 129;
  static constexpr int kSparePushes = 64; // a window stays intact for this many further pushes
  static constexpr int kRing = kTaps + kSparePushes;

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

  // The outputs of `count` windows (at most kSparePushes + 1 pushes back), in any order.
  static void Outputs(const Window* windows, int count, V* out)
  {
    const V* centres[kSparePushes + 1];
    for (int n = 0; n < count; ++n)
      centres[n] = windows[n].centre;
    halfband::OddTapSumsOf(halfband::kInterpolatorTapPairs, centres, count, out);
    for (int n = 0; n < count; ++n)
      out[n] = out[n] - windows[n].offset;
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

  // Up to kMaxChunk samples: afterSample[i] and afterZero[i] are the outputs of the two
  // Process calls of samples[i], the sample and its stuffed zero.
  static constexpr int kMaxChunk = HalfbandFilterT<V>::kSparePushes / 2;
  void Process(const V* samples, int count, V* afterSample, V* afterZero)
  {
    using Window = typename HalfbandFilterT<V>::Window;
    Window zeros[kMaxChunk], unsettled[kMaxChunk];
    int unsettledAt[kMaxChunk];
    int unsettledCount = 0;
    for (int i = 0; i < count; ++i)
    {
      const bool settled = stuffedRun >= kSettledRun;
      const Window real = filter.Push(samples[i]);
      zeros[i] = filter.Push(V());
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
        afterSample[i] = halfband::WithCentre(partial, real.centre) - real.offset;
      }
      else
      {
        unsettled[unsettledCount] = real;
        unsettledAt[unsettledCount++] = i;
      }
      // 0 + offset is the offset itself, whatever its sign.
      if (stuffedRun > 0 && zeros[i].offset == stuffed)
        stuffedRun = stuffedRun < kSettledRun ? stuffedRun + 1 : kSettledRun;
      else
      {
        stuffed = zeros[i].offset;
        stuffedRun = 1;
        partialKnown = false;
      }
    }
    HalfbandFilterT<V>::Outputs(zeros, count, afterZero);
    if (unsettledCount > 0)
    {
      V sums[kMaxChunk];
      HalfbandFilterT<V>::Outputs(unsettled, unsettledCount, sums);
      for (int n = 0; n < unsettledCount; ++n)
        afterSample[unsettledAt[n]] = sums[n];
    }
  }

  void Process(V sample, V& afterSample, V& afterZero) { Process(&sample, 1, &afterSample, &afterZero); }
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
  static constexpr int kSpareCalls = 32; // a window stays intact for this many further calls
  static constexpr int kRing = 66 + 2 * kSpareCalls;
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

  // The outputs of `count` windows (at most kSpareCalls + 1 calls back).
  static void Outputs(const V* const* centres, int count, V* out)
  {
    halfband::OddTapSumsOf(halfband::kDecimatorTapPairs, centres, count, out);
    for (int n = 0; n < count; ++n)
      out[n] = out[n] + out[n];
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

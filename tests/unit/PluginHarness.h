// Drives a Corvale instance the way a host does: parameters set on the parameter objects and
// announced through OnParamChange, a reset once the rate is known, then blocks of audio. The
// buffers are doubles handed straight to ProcessBlock, so tests can feed values a host's float
// buffers could not carry (unrounded 0.1, NaN, 1e300).
#pragma once

#include "Response.h"
#include "plugin/Corvale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace testutil {

using corvale::EParams;

struct Setting
{
  int param;
  double value;
};
using Settings = std::vector<Setting>;

inline Settings With(Settings s, std::initializer_list<Setting> more)
{
  s.insert(s.end(), more);
  return s;
}

struct Stereo
{
  std::vector<double> l, r;
  size_t size() const { return l.size(); }
};

class Plugin
{
public:
  explicit Plugin(const Settings& settings = {}, double sampleRate = 48000.0, bool reset = true)
    : mPlug(std::make_unique<Corvale>(iplug::InstanceInfo{}))
  {
    mPlug->SetSampleRate(sampleRate);
    Apply(settings);
    if (reset)
      mPlug->OnReset();
  }

  Corvale& operator*() { return *mPlug; }
  Corvale* operator->() { return mPlug.get(); }

  void Apply(const Settings& settings)
  {
    for (const Setting& s : settings)
      Apply(s.param, s.value);
  }
  void Apply(int param, double value)
  {
    mPlug->GetParam(param)->Set(value);
    mPlug->OnParamChange(param, iplug::kHost);
  }

  // Renders `in` in blocks of `blockSize` frames (the last one may be shorter).
  Stereo Render(const Stereo& in, int blockSize = 256)
  {
    Stereo out{std::vector<double>(in.size()), std::vector<double>(in.size())};
    std::vector<double> inL(in.l), inR(in.r);
    for (size_t start = 0; start < in.size(); start += static_cast<size_t>(blockSize))
    {
      const int n = static_cast<int>(std::min(static_cast<size_t>(blockSize), in.size() - start));
      double* ins[2] = {inL.data() + start, inR.data() + start};
      double* outs[2] = {out.l.data() + start, out.r.data() + start};
      mPlug->ProcessBlock(ins, outs, n);
    }
    return out;
  }

  // Renders following a list of block lengths, which must add up to the input's length.
  Stereo RenderBlocks(const Stereo& in, const std::vector<int>& blocks)
  {
    Stereo out{std::vector<double>(in.size()), std::vector<double>(in.size())};
    std::vector<double> inL(in.l), inR(in.r);
    size_t start = 0;
    for (int n : blocks)
    {
      double* ins[2] = {inL.data() + start, inR.data() + start};
      double* outs[2] = {out.l.data() + start, out.r.data() + start};
      mPlug->ProcessBlock(ins, outs, n);
      start += static_cast<size_t>(std::max(n, 0));
    }
    return out;
  }

  // A block of no frames: the pointers are valid but nothing may be read or written.
  void EmptyBlock(int nFrames = 0)
  {
    double dummyIn[2][1] = {{0.0}, {0.0}};
    double* ins[2] = {dummyIn[0], dummyIn[1]};
    double* outs[2] = {mSentinelOut[0], mSentinelOut[1]};
    mPlug->ProcessBlock(ins, outs, nFrames);
  }

  // Set to a sentinel by the constructor; an empty block must leave them alone.
  double mSentinelOut[2][1] = {{12345.0}, {-12345.0}};

private:
  std::unique_ptr<Corvale> mPlug;
};

// ---- signals ----

inline std::vector<double> Sine(size_t n, double freqHz, double amplitude, double fs = 48000.0, double phase = 0.0)
{
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = amplitude * std::sin(2.0 * kPi * freqHz * static_cast<double>(i) / fs + phase);
  return x;
}

// Deterministic white-ish noise in [-amplitude, amplitude].
inline std::vector<double> Noise(size_t n, double amplitude, uint32_t seed = 12345u)
{
  std::vector<double> x(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i)
  {
    s = s * 1664525u + 1013904223u;
    x[i] = amplitude * (static_cast<double>(s >> 8) / 8388607.5 - 1.0);
  }
  return x;
}

inline std::vector<double> Constant(size_t n, double value) { return std::vector<double>(n, value); }

inline Stereo Both(const std::vector<double>& x) { return {x, x}; }

// Music-like stereo test signal: different material on the two channels, loud enough to
// drive the amplifier at the higher gain steps.
inline Stereo TestSignal(size_t n)
{
  std::vector<double> l = Sine(n, 997.0, 0.4), r = Sine(n, 211.0, 0.3, 48000.0, 0.5);
  const std::vector<double> noise = Noise(n, 0.1);
  for (size_t i = 0; i < n; ++i)
  {
    l[i] += noise[i];
    r[i] -= 0.5 * noise[i];
  }
  return {l, r};
}

// Bitwise equality, so that -0 versus +0 or differing NaN payloads are not glossed over.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Index of the first sample whose bits differ, or -1.
inline long FirstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i]))
      return static_cast<long>(i);
  return -1;
}

inline double MaxAbs(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX)
{
  double m = 0.0;
  for (size_t i = from; i < std::min(to, x.size()); ++i)
    m = std::max(m, std::fabs(x[i]));
  return m;
}

} // namespace testutil

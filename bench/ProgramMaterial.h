// Deterministic program material for the benchmarks and the test-file generator: a sine per
// channel under band-limited-looking noise, peaking around -12 dBFS. Silence would measure
// the wrong thing: the shaper's libm calls take different paths for tiny and for real
// arguments, and the filters never leave their steady state.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvale_bench {

// xorshift64*: the same numbers on every build, no dependence on <random>'s distributions.
class NoiseSource
{
public:
  explicit NoiseSource(uint64_t seed) : mState(seed ? seed : 0x9E3779B97F4A7C15ull) {}

  // Uniform in [-1, 1).
  double Uniform()
  {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    const uint64_t r = mState * 0x2545F4914F6CDD1Dull;
    return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

  // Roughly Gaussian with unit variance (sum of four uniforms).
  double Gaussian() { return (Uniform() + Uniform() + Uniform() + Uniform()) * 0.8660254037844386; }

private:
  uint64_t mState;
};

// One channel: a sine of amplitude 0.125 plus gently low-passed noise of about 0.05 RMS.
// Peaks land near 0.25 (-12 dBFS), RMS near -20 dBFS.
inline std::vector<double> MakeProgramChannel(int channel, size_t frames, double sampleRate)
{
  std::vector<double> x(frames);
  NoiseSource noise(0xC0FFEEull + 7919ull * static_cast<uint64_t>(channel));
  const double frequency = channel == 0 ? 220.0 : 331.0;
  const double w = 2.0 * 3.141592653589793 * frequency / sampleRate;
  double smoothed = 0.0;
  for (size_t i = 0; i < frames; ++i)
  {
    smoothed = 0.6 * smoothed + 0.4 * noise.Gaussian();
    x[i] = 0.125 * std::sin(w * static_cast<double>(i)) + 0.08 * smoothed;
  }
  return x;
}

} // namespace corvale_bench

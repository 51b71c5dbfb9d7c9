#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cli {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTempo = 160.0;          // beats per minute: four bars fill six seconds
constexpr double kStep = 60.0 / kTempo / 4.0; // one sixteenth, in seconds
constexpr int kSteps = 64;                // four bars of sixteen
constexpr double kPeak = 0.5;             // -6 dBFS, headroom for the colouring's low boost

// xorshift32: a fixed sequence, unlike the standard distributions, which may differ between
// library implementations.
class Noise
{
public:
  explicit Noise(uint32_t seed) : mState(seed) {}
  double Next()
  {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return static_cast<double>(mState) / 2147483648.0 - 1.0;
  }

private:
  uint32_t mState;
};

struct Mix
{
  std::vector<double> left, right;
  void Add(size_t at, double l, double r)
  {
    if (at < left.size())
      left[at] += l, right[at] += r;
  }
};

// A kick whose pitch falls from about 150 Hz to 45 Hz, with a short click on the attack.
void AddKick(Mix& mix, int rate, size_t start, Noise& noise)
{
  double phase = 0.0;
  for (int i = 0; i < rate * 35 / 100; ++i)
  {
    const double t = static_cast<double>(i) / rate;
    phase += 2.0 * kPi * (45.0 + 105.0 * std::exp(-t / 0.03)) / rate;
    const double v = 0.9 * std::sin(phase) * std::exp(-t / 0.12) + 0.3 * noise.Next() * std::exp(-t / 0.002);
    mix.Add(start + static_cast<size_t>(i), v, v);
  }
}

// A snare: a noise burst, slightly different in each channel, over a short 190 Hz body.
void AddSnare(Mix& mix, int rate, size_t start, Noise& noise)
{
  for (int i = 0; i < rate / 4; ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double body = 0.35 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.05);
    const double common = noise.Next(), side = noise.Next();
    const double env = 0.45 * std::exp(-t / 0.08);
    mix.Add(start + static_cast<size_t>(i), body + env * (common + 0.3 * side), body + env * (common - 0.3 * side));
  }
}

// A closed hat: differenced noise (mostly top end), panned a little to one side.
void AddHat(Mix& mix, int rate, size_t start, Noise& noise, double pan)
{
  double previous = 0.0;
  for (int i = 0; i < rate / 16; ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double n = noise.Next();
    const double v = 0.22 * (n - previous) * std::exp(-t / 0.015);
    previous = n;
    mix.Add(start + static_cast<size_t>(i), v * (1.0 - pan), v * (1.0 + pan));
  }
}

// A sub-heavy bass, one note a beat, its phase running on across notes so they join cleanly.
void AddBass(Mix& mix, int rate)
{
  static constexpr double kNotes[16] = {41.20, 41.20, 49.00, 36.71, 41.20, 55.00, 49.00, 36.71,
                                        41.20, 41.20, 49.00, 61.74, 55.00, 49.00, 41.20, 36.71};
  const size_t beat = static_cast<size_t>(std::lround(4 * kStep * rate));
  double phase = 0.0;
  for (size_t i = 0; i < mix.left.size(); ++i)
  {
    const size_t note = std::min<size_t>(i / beat, 15);
    const double t = static_cast<double>(i % beat) / rate;
    const double length = static_cast<double>(beat) / rate;
    phase += 2.0 * kPi * kNotes[note] / rate;
    const double env = std::min({1.0, t / 0.005, (length - t) / 0.02}) * (0.7 + 0.3 * std::exp(-t / 0.05));
    const double v = 0.35 * env * (std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.15 * std::sin(3.0 * phase));
    mix.Add(i, v, v);
  }
}

// An exponential sine sweep over the voice range, 100 Hz to 4 kHz, leaning right.
void AddSweep(Mix& mix, int rate)
{
  const double seconds = static_cast<double>(mix.left.size()) / rate;
  const double ratio = std::log(4000.0 / 100.0);
  for (size_t i = 0; i < mix.left.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    // The phase of f(t) = 100 * exp(ratio * t / seconds), integrated in closed form.
    const double phase = 2.0 * kPi * 100.0 * seconds / ratio * (std::exp(ratio * t / seconds) - 1.0);
    const double fade = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
    const double v = 0.2 * fade * std::sin(phase);
    mix.Add(i, 0.7 * v, v);
  }
}

} // namespace

StereoSignal SynthesiseDemoSignal(int rate)
{
  const size_t frames = static_cast<size_t>(std::lround(kSteps * kStep * rate));
  Mix mix{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
  Noise noise(0x2545F491u);
  for (int step = 0; step < kSteps; ++step)
  {
    const size_t at = static_cast<size_t>(std::lround(step * kStep * rate));
    const int inBar = step % 16;
    if (inBar == 0 || inBar == 10)
      AddKick(mix, rate, at, noise);
    if (inBar == 4 || inBar == 12)
      AddSnare(mix, rate, at, noise);
    if (inBar % 2 == 0 || inBar == 7 || inBar == 15)
      AddHat(mix, rate, at, noise, (step % 4 == 0) ? -0.3 : 0.3);
  }
  AddBass(mix, rate);
  AddSweep(mix, rate);

  double peak = 0.0;
  for (size_t i = 0; i < frames; ++i)
    peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  const double scale = peak > 0.0 ? kPeak / peak : 1.0;
  StereoSignal signal{rate, std::vector<float>(frames), std::vector<float>(frames)};
  for (size_t i = 0; i < frames; ++i)
  {
    signal.left[i] = static_cast<float>(mix.left[i] * scale);
    signal.right[i] = static_cast<float>(mix.right[i] * scale);
  }
  return signal;
}

} // namespace cli

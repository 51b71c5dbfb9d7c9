// An offline soak through the binding, as fast as the machine goes: random automation of every
// parameter before every block, block sizes from 1 to 8192 frames, rates from 22.05 to 192 kHz,
// mono and stereo, hot passages (full-scale noise and tones) and silent ones (exact zeros).
// Every output sample must be finite, never subnormal, and within the level bound below. The
// time per frame on silence and on signal is measured and reported as a ratio, not asserted.
//
// CORVALE_SOAK_SECONDS sets the audio rendered per rate and layout (default: a short run).

#include "plugin/Corvale.h"
#include "platform/aax/AAX_Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

class SoakHost final : public AAX_IController
{
public:
  explicit SoakHost(float rate) : mRate(rate) {}
  AAX_Result GetSampleRate(float* rate) const override
  {
    *rate = mRate;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }

private:
  float mRate;
};

// The loudest the chain can make a full-scale input: the amplifier saturates, so what leaves
// it stays near full scale whatever the gain step; the output trim adds at most 24 dB (x15.85)
// and the filters' resonance a little more. 64 (36 dB) leaves room for that and still catches
// any runaway (an unstable filter grows without bound within a block).
constexpr double kLevelBound = 64.0;
constexpr int kLargestBlock = 8192;

struct Figures
{
  double seconds = 0;
  long long blocks = 0;
  double worst = 0;
  double silentNanosPerFrame = 0, signalNanosPerFrame = 0;
  long long silentFrames = 0, signalFrames = 0;
};

void Soak(int rate, int channels, double seconds, std::mt19937& random, Figures& figures)
{
  SoakHost host(static_cast<float>(rate));
  Corvale plugin{iplug::InstanceInfo{}};
  plugin.ConnectHost(&host, nullptr);
  plugin.SetChannelLayout(channels, channels);
  plugin.SetBlockSize(kLargestBlock);
  plugin.EffectInit();

  std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(kLargestBlock));
  std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(kLargestBlock));
  const float* inputs[2] = {};
  float* outputs[2] = {};
  for (int c = 0; c < channels; ++c)
  {
    inputs[c] = in[static_cast<size_t>(c)].data();
    outputs[c] = out[static_cast<size_t>(c)].data();
  }
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> blockSize(1, kLargestBlock);
  const long long total = static_cast<long long>(seconds * rate);
  long long done = 0;
  bool silent = false;
  long long passageLeft = 0;
  double phase = 0.0;
  while (done < total)
  {
    if (passageLeft <= 0)
    {
      silent = !silent;
      passageLeft = static_cast<long long>((0.05 + unit(random)) * rate);
    }
    // One in four blocks takes a size under 64, where the per-block work weighs most.
    const int frames = unit(random) < 0.25 ? 1 + static_cast<int>(unit(random) * 63) : blockSize(random);
    for (int i = 0; i < plugin.NParams(); ++i)
      if (unit(random) < 0.5)
      {
        plugin.GetParam(i)->SetNormalized(unit(random));
        plugin.OnParamChange(i, iplug::kHost);
      }
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
      {
        phase += 0.0437;
        in[static_cast<size_t>(c)][static_cast<size_t>(i)] =
          silent ? 0.0f : static_cast<float>(0.7 * std::sin(phase) + 0.3 * (2.0 * unit(random) - 1.0));
      }
    const auto begin = std::chrono::steady_clock::now();
    plugin.RenderAudio(inputs, outputs, frames);
    const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    (silent ? figures.silentNanosPerFrame : figures.signalNanosPerFrame) += nanos;
    (silent ? figures.silentFrames : figures.signalFrames) += frames;

    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
      {
        const float y = out[static_cast<size_t>(c)][static_cast<size_t>(i)];
        if (!std::isfinite(y) || std::fpclassify(y) == FP_SUBNORMAL || std::abs(y) > kLevelBound)
        {
          ADD_FAILURE() << "sample " << y << " at " << rate << " Hz, " << channels << " channel(s), frame "
                        << done + i;
          return;
        }
        figures.worst = std::max(figures.worst, static_cast<double>(std::abs(y)));
      }
    done += frames;
    passageLeft -= frames;
    ++figures.blocks;
  }
  figures.seconds += static_cast<double>(total) / rate;
}

TEST(Soak, RandomAutomationBlockSizesRatesAndLayouts)
{
  const char* env = std::getenv("CORVALE_SOAK_SECONDS");
  const double seconds = env ? std::atof(env) : 10.0;
  std::mt19937 random(20261217);
  Figures figures;
  for (const int rate : {22050, 44100, 48000, 88200, 96000, 176400, 192000})
    for (const int channels : {1, 2})
      Soak(rate, channels, seconds, random, figures);
  const double silent = figures.silentNanosPerFrame / static_cast<double>(std::max(1LL, figures.silentFrames));
  const double signal = figures.signalNanosPerFrame / static_cast<double>(std::max(1LL, figures.signalFrames));
  std::printf("soak: %.2f h of audio, %lld blocks, worst level %.3f (%.1f dBFS), CPU per frame silence/signal "
              "%.3f (%.1f ns / %.1f ns)\n",
              figures.seconds / 3600.0, figures.blocks, figures.worst, 20.0 * std::log10(figures.worst),
              silent / signal, silent, signal);
  RecordProperty("silence_over_signal_cpu", std::to_string(silent / signal));
}

} // namespace

// The host's master bypass: delayed pass-through while on, seamless resumption when off.

#include "TestHost.h"
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Bypass switches happen between render calls, so the bypass spans whole blocks of 48 frames.
constexpr int kBlock = 48;

// A slow sine plus a small fast one, peaking at 0.45, with the seed giving each channel its own
// signal; being deterministic, the reference instance can be fed the same stream.
std::vector<float> Program(int frames, int seed)
{
  std::vector<float> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    x[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(0.013 * i * (seed + 1)) + 0.05 * std::sin(1.7 * i + seed));
  return x;
}

struct Settings
{
  // Latency in samples that these settings must report; it is also the delay expected of the
  // bypassed output.
  int latency;
  std::vector<std::pair<int, double>> values;
};

// Values are plain parameter values, turned into normalized ones and sent under the host ID, as a
// host would send them.
void Apply(Corvale& plug, const Settings& s)
{
  for (const auto& v : s.values)
    plug.UpdateParameterNormalizedValue(plug.GetParamHostID(v.first), plug.GetParam(v.first)->ToNormalized(v.second));
}

// Renders blocks [first, last) of a two-channel stream through the binding.
void Render(Corvale& plug, const std::vector<float> (&in)[2], std::vector<float> (&out)[2], int first, int last)
{
  // Block b covers frames b*48 up to (b+1)*48, so both buffers must hold at least last*48 frames.
  for (int b = first; b < last; ++b)
  {
    const float* ins[2] = {in[0].data() + b * kBlock, in[1].data() + b * kBlock};
    float* outs[2] = {out[0].data() + b * kBlock, out[1].data() + b * kBlock};
    plug.RenderAudio(ins, outs, kBlock);
  }
}

class MasterBypass : public ::testing::TestWithParam<Settings>
{
};

} // namespace

TEST_P(MasterBypass, PassesInputDelayedByTheLatencyAndResumesWhereItStopped)
{
  const Settings settings = GetParam();
  // Blocks 8 to 13 are bypassed: frames 384 to 671, 288 frames in all.
  constexpr int kBlocks = 24, kBypassFrom = 8, kBypassTo = 14;
  std::vector<float> in[2] = {Program(kBlocks * kBlock, 1), Program(kBlocks * kBlock, 2)};
  std::vector<float> out[2] = {std::vector<float>(in[0].size()), std::vector<float>(in[1].size())};

  Corvale plug{iplug::InstanceInfo{}};
  TestHost host;
  host.Attach(plug);
  plug.EffectInit();
  Apply(plug, settings);
  Render(plug, in, out, 0, kBypassFrom);
  ASSERT_EQ(plug.GetLatency(), settings.latency);

  // Normalized 1.0 under the empty ID turns the bypass on; 0.0 further down turns it off.
  plug.UpdateParameterNormalizedValue("", 1.0);
  Render(plug, in, out, kBypassFrom, kBypassTo);
  // With latency 81, frame 384 must equal input frame 303, which was fed in before the bypass
  // began, so the delay carries across the switch.
  for (int c = 0; c < 2; ++c)
    for (int i = kBypassFrom * kBlock; i < kBypassTo * kBlock; ++i)
      ASSERT_EQ(out[c][static_cast<size_t>(i)], in[c][static_cast<size_t>(i - settings.latency)])
        << "channel " << c << " frame " << i;

  plug.UpdateParameterNormalizedValue("", 0.0);
  Render(plug, in, out, kBypassTo, kBlocks);

  // The same stream without the bypassed blocks, never bypassed: the processing state froze
  // during the bypass, so what follows it matches sample for sample.
  Corvale reference{iplug::InstanceInfo{}};
  reference.EffectInit();
  // No host is attached here, so the rate the test host would answer is set directly.
  reference.SetSampleRate(48000.0);
  Apply(reference, settings);
  std::vector<float> cutIn[2], cutOut[2];
  for (int c = 0; c < 2; ++c)
  {
    // Dropping the 288 bypassed frames leaves 864 frames, 18 blocks.
    cutIn[c].assign(in[c].begin(), in[c].begin() + kBypassFrom * kBlock);
    cutIn[c].insert(cutIn[c].end(), in[c].begin() + kBypassTo * kBlock, in[c].end());
    cutOut[c].assign(cutIn[c].size(), 0.0f);
  }
  Render(reference, cutIn, cutOut, 0, kBlocks - (kBypassTo - kBypassFrom));
  // Frame 672 of the bypassed run is compared with frame 384 of the reference; exact float
  // equality means the states must match bit for bit.
  for (int c = 0; c < 2; ++c)
    for (int i = kBypassTo * kBlock; i < kBlocks * kBlock; ++i)
      ASSERT_EQ(out[c][static_cast<size_t>(i)],
                cutOut[c][static_cast<size_t>(i - (kBypassTo - kBypassFrom) * kBlock)])
        << "channel " << c << " frame " << i;
}

// Test names come from the latency, so each case needs a distinct one.
INSTANTIATE_TEST_SUITE_P(
  EveryLatency, MasterBypass,
  ::testing::Values(Settings{0, {{corvale::kGain, 8}}},
                    Settings{17, {{corvale::kFilterBypass, 1}, {corvale::kLpf, 2}, {corvale::kHpf, 1}}},
                    Settings{64, {{corvale::kOversampling, 1}, {corvale::kMicPre, 1}, {corvale::kGain, 10}}},
                    Settings{81, {{corvale::kOversampling, 1}, {corvale::kFilterBypass, 1}, {corvale::kLpf, 4}}}),
  [](const ::testing::TestParamInfo<Settings>& info) { return "Latency" + std::to_string(info.param.latency); });

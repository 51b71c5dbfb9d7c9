// The tool plays a host through the binding. A host that drives an instance by hand the same way
// (connect, restore the chunk, initialise, render single-precision blocks) must get exactly the
// samples `corvale render --state` writes to a 32-bit float file.

#include "CliHarness.h"
#include "TestHost.h"
#include "plugin/Corvale.h"

#include <algorithm>
#include <cstring>

using namespace clitest;

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 3000;

// The samples a host hears: `in` rendered block by block through RenderAudio.
Channels RenderThroughTheBinding(const std::string& chunk, const std::vector<std::vector<float>>& in, int block)
{
  const int channels = static_cast<int>(in.size());
  Corvale plug{iplug::InstanceInfo{}};
  TestHost host(static_cast<float>(kRate));
  host.Attach(plug);
  EXPECT_TRUE(plug.SetChannelLayout(channels, channels));

  AAX_CChunkRecord record(chunk.size());
  record.SetChunkID(plug.GetUniqueID());
  record.SetSize(static_cast<int32_t>(chunk.size()));
  std::memcpy(record.Data(), chunk.data(), chunk.size());
  EXPECT_EQ(plug.SetChunk(plug.GetUniqueID(), record), AAX_SUCCESS);
  EXPECT_EQ(plug.EffectInit(), AAX_SUCCESS);

  std::vector<std::vector<float>> out(in.size(), std::vector<float>(static_cast<size_t>(kFrames)));
  for (int start = 0; start < kFrames; start += block)
  {
    const int n = std::min(block, kFrames - start);
    const float* ins[2] = {};
    float* outs[2] = {};
    for (int c = 0; c < channels; ++c)
    {
      ins[c] = in[static_cast<size_t>(c)].data() + start;
      outs[c] = out[static_cast<size_t>(c)].data() + start;
    }
    plug.RenderAudio(ins, outs, n);
  }

  Channels result;
  for (const std::vector<float>& channel : out)
    result.emplace_back(channel.begin(), channel.end());
  return result;
}

struct BindingCase
{
  const char* name;
  int channels;
  int block;
  std::string chunk;
};

class CliMatchesBinding : public CliTest, public ::testing::WithParamInterface<BindingCase>
{
};

} // namespace

TEST_P(CliMatchesBinding, RenderWithStateEqualsAHostDrivingTheBinding)
{
  const BindingCase& c = GetParam();
  Channels signal;
  for (int ch = 0; ch < c.channels; ++ch)
    signal.push_back(TestSignal(kFrames, 0.007 + 0.004 * ch, 0.7, 11u + static_cast<unsigned>(ch)));
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, signal);
  WriteText(Path("state.bin"), c.chunk);

  // Both sides take the input as the file holds it, in single precision.
  const Audio input = ReadAudio(Path("in.wav"));
  std::vector<std::vector<float>> in;
  for (const std::vector<double>& channel : input.channels)
    in.emplace_back(channel.begin(), channel.end());

  const RunResult run =
    Corvale({"render", "in.wav", "out.wav", "--state", "state.bin", "--block", std::to_string(c.block), "--quiet",
             "--no-compensate-latency"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = ReadAudio(Path("out.wav"));
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

  const Channels expected = RenderThroughTheBinding(c.chunk, in, c.block);
  ASSERT_EQ(out.channels.size(), expected.size());
  for (size_t ch = 0; ch < expected.size(); ++ch)
  {
    ASSERT_EQ(out.channels[ch].size(), expected[ch].size());
    const auto [tool, host] = std::mismatch(out.channels[ch].begin(), out.channels[ch].end(), expected[ch].begin());
    EXPECT_TRUE(tool == out.channels[ch].end())
      << "channel " << ch << " differs first at frame " << (tool - out.channels[ch].begin()) << ": " << *tool
      << " from the tool, " << *host << " from the binding";
  }
}

INSTANTIATE_TEST_SUITE_P(
  Settings, CliMatchesBinding,
  ::testing::Values(
    // Filters and oversampling: the latency path, the decimators and every smoother in use.
    BindingCase{"StereoEverythingInBlocksOf64", 2, 64, StateChunk({10, -7.3, 2, 3, 1, 1, 1, 1, 1}, 575, 333, 1.0f)},
    // Blocks that do not divide the file: the last one is short.
    BindingCase{"MonoHotBlocksOf37", 1, 37, StateChunk({12, 6.5, 4, 4, 1, 1, 0, 0, 0})},
    // A cut chunk restores its first four values only; a block longer than the host's default.
    BindingCase{"StereoShortChunkBlocksOf1500", 2, 1500,
                StateChunk({11, -2.25, 1, 2, 1, 1, 1, 1, 1}).substr(0, 50)}),
  [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

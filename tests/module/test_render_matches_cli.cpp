// Audio rendered through the module's exports equals, bit for bit, what `corvale render`
// writes for the same file, settings and block size: the host sets the parameters by
// automation on one instance, saves its chunk and restores it into the instance that renders,
// before initialising it, as a host reopening a session does; the tool takes the settings as
// options.
#include "CliHarness.h"
#include "ModuleHost.h"

#include <filesystem>

namespace moduletest {
namespace {

namespace fs = std::filesystem;

struct RenderCase
{
  const char* name;
  int channels;
  int block;
  std::vector<std::string> options;
  std::vector<std::pair<std::string, double>> updates; // the same settings as host updates
  int32_t latency;
};

class RenderMatchesCli : public ModuleHost, public ::testing::WithParamInterface<RenderCase>
{
protected:
  void SetUp() override
  {
    ModuleHost::SetUp();
    std::string pattern = (fs::temp_directory_path() / "corvale-module-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(mDir, ec);
    ModuleHost::TearDown();
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }

  std::string mDir;
};

constexpr int kFrames = 9000;

TEST_P(RenderMatchesCli, BitForBit)
{
  const RenderCase& c = GetParam();
  clitest::Channels signal;
  for (int ch = 0; ch < c.channels; ++ch)
    signal.push_back(clitest::TestSignal(kFrames, 0.006 + 0.005 * ch, 0.8, 3u + static_cast<unsigned>(ch)));
  clitest::WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, static_cast<int>(kRate), signal);

  // The raw stream, delayed by the latency, as the module's callback gives it.
  std::vector<std::string> args = {"render", "in.wav", "out.wav", "--quiet", "--no-compensate-latency", "--block",
                                   std::to_string(c.block)};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const clitest::RunResult run = clitest::Run(CORVALE_BINARY, args, mDir);
  ASSERT_EQ(run.status, 0) << run.err;
  const clitest::Audio expected = clitest::ReadAudio(Path("out.wav"));
  ASSERT_EQ(expected.info.channels, c.channels);
  ASSERT_EQ(expected.info.frames, kFrames);

  // The file's samples as the host hands them over, in single precision.
  const clitest::Audio in = clitest::ReadAudio(Path("in.wav"));
  std::vector<std::vector<float>> input;
  for (const std::vector<double>& channel : in.channels)
    input.emplace_back(channel.begin(), channel.end());

  const int layout = c.channels - 1;
  HostedInstance source = Instantiate(layout);
  for (const auto& update : c.updates)
    ASSERT_EQ(source.effect->UpdateParameterNormalizedValue(update.first, update.second), AAX_SUCCESS) << update.first;
  const std::vector<unsigned char> chunk = source.Chunk();
  HostedInstance instance = Instantiate(layout, &chunk);
  const std::vector<std::vector<float>> output = instance.Render(input, {c.block});

  for (int ch = 0; ch < c.channels; ++ch)
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(static_cast<double>(output[static_cast<size_t>(ch)][static_cast<size_t>(i)]),
                expected.channels[static_cast<size_t>(ch)][static_cast<size_t>(i)])
        << "channel " << ch << " sample " << i;
  ASSERT_FALSE(instance.host->latencyReports.empty() && c.latency != 0);
  EXPECT_EQ(instance.host->latencyReports.empty() ? 0 : instance.host->latencyReports.back(), c.latency);
}

INSTANTIATE_TEST_SUITE_P(
  Settings, RenderMatchesCli,
  ::testing::Values(
    RenderCase{"DefaultsMono", 1, 512, {}, {}, 0},
    RenderCase{"DefaultsStereo", 2, 512, {}, {}, 0},
    RenderCase{"LowpassStereo", 2, 256, {"--lpf", "6kHz", "--filter", "in"}, {{"4", 0.5}, {"5", 1.0}}, 17},
    RenderCase{"OversamplingMono", 1, 64, {"--oversampling", "--gain", "30dB"}, {{"9", 1.0}, {"1", 10.0 / 12}}, 64},
    // A block size that leaves a short last block.
    RenderCase{"EverythingStereo",
               2,
               1000,
               {"--gain", "40dB", "--output", "-12", "--hpf", "160Hz", "--lpf", "2kHz", "--filter", "in", "--mic",
                "--phase", "--oversampling"},
               {{"1", 1.0}, {"2", 0.25}, {"3", 0.75}, {"4", 1.0}, {"5", 1.0}, {"7", 1.0}, {"8", 1.0}, {"9", 1.0}},
               81},
    RenderCase{"EverythingMono",
               1,
               1000,
               {"--gain", "40dB", "--output", "-12", "--hpf", "160Hz", "--lpf", "2kHz", "--filter", "in", "--mic",
                "--phase", "--oversampling"},
               {{"1", 1.0}, {"2", 0.25}, {"3", 0.75}, {"4", 1.0}, {"5", 1.0}, {"7", 1.0}, {"8", 1.0}, {"9", 1.0}},
               81},
    // Longer than the instance's buffers: each block is processed in pieces.
    RenderCase{"LongBlocksStereo", 2, 4096, {"--oversampling", "--preamp", "out"}, {{"9", 1.0}, {"6", 0.0}}, 0}),
  [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace moduletest

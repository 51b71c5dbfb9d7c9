// Our LV2 and CLAP hosts, and ffmpeg's lv2 filter, render through the built plug-ins exactly
// what `corvale render` writes with the same settings: the adapter adds nothing to the
// processing, and settings given before activation hold from the first sample in every format.
// Hosts may cut the file into blocks of any size; the tool renders in fixed blocks, and at
// fixed settings the processing does not depend on the block size.

#include "HostTestSupport.h"
#include "plugin/Presets.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

using namespace clitest;
using namespace hosttest;

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 6000;

class HostRender : public CliTest
{
protected:
  void SetUp() override
  {
    CliTest::SetUp();
    UseOurLv2Bundles();
  }

  // A loud, busy float input (peaks near 0.9 drive the amplifier hard at high gain).
  std::string Input(int channels, int frames = kFrames)
  {
    Channels signal;
    for (int c = 0; c < channels; ++c)
      signal.push_back(TestSignal(frames, 0.004 + 0.0017 * c, 0.9, 11u + static_cast<unsigned>(c)));
    const std::string path = Path("in" + std::to_string(channels) + ".wav");
    WriteAudio(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, signal);
    return path;
  }

  // `corvale render` in fixed blocks, the raw stream a host's plug-in gives (delayed by the
  // latency); its output keeps the float input's format.
  std::string ToolRender(const std::string& in, const std::vector<std::string>& options, int block)
  {
    const std::string out = Path("tool.wav");
    std::vector<std::string> args = {"render", in, out, "--quiet", "--no-compensate-latency", "--block",
                                     std::to_string(block)};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = clitest::Run(CorvaleTool(), args, mDir);
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
  }

  std::string Lv2Render(const std::string& uri, const std::string& in, const std::vector<std::string>& options,
                        const std::string& blocks)
  {
    const std::string out = Path("lv2.wav");
    std::vector<std::string> args = {uri, in, out, "--block", blocks};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = clitest::Run(Lv2Host(), args, mDir);
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
  }

  // ffmpeg's lv2 filter, as engineers batch-process files with it: it offers the plug-in
  // neither the options nor the worker feature and leaves its event ports unconnected, and
  // cuts the file into frames of its own choosing. Settings are its "c=" list of port symbols.
  std::string FfmpegRender(const std::string& uri, const std::string& in, const Settings& settings)
  {
    const std::string out = Path("ffmpeg.wav");
    // A colon ends an option in ffmpeg's filter syntax; the URI's are escaped for the graph's
    // parser and again for the option parser behind it.
    std::string filter = "lv2=p=";
    for (const char ch : std::string(uri))
      filter += ch == ':' ? std::string("\\\\:") : std::string(1, ch);
    for (size_t i = 0; i < settings.size(); ++i)
    {
      char value[32];
      std::snprintf(value, sizeof value, "%.9g", settings[i].value);
      filter += (i == 0 ? ":c=" : "|") + std::string(corvale::kParams[settings[i].param].symbol) + "=" + value;
    }
    const RunResult run = clitest::Run(CORVALE_FFMPEG, {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", in,
                                                        "-af", filter, "-c:a", "pcm_f32le", out},
                                       mDir);
    EXPECT_EQ(run.status, 0) << filter << "\n" << run.err;
    return out;
  }

  std::string ClapRender(const PluginFiles& plugin, const std::string& in, const std::vector<std::string>& options,
                         const std::string& blocks)
  {
    const std::string out = Path("clap.wav");
    std::vector<std::string> args = {"--id", plugin.clapId, "render", plugin.clapFile, in, out, "--block", blocks};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = clitest::Run(ClapHost(), args, mDir);
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
  }
};

struct RenderCase
{
  const char* name;
  int channels;
  Settings settings;
  int toolBlock;
  const char* hostBlocks; // one size, or a list the hosts cycle through
};

class HostRenderCase : public HostRender, public ::testing::WithParamInterface<RenderCase>
{
};

} // namespace

TEST_P(HostRenderCase, Lv2AndClapEqualTheTool)
{
  const RenderCase& c = GetParam();
  const PluginFiles plugin = Plugin(c.channels);
  const std::string in = Input(c.channels);
  const std::string tool = ToolRender(in, CliOptions(c.settings), c.toolBlock);
  EXPECT_TRUE(SameRender(tool, Lv2Render(plugin.lv2Uri, in, Lv2Options(c.settings), c.hostBlocks))) << "LV2";
  EXPECT_TRUE(SameRender(tool, ClapRender(plugin, in, ClapOptions(c.settings), c.hostBlocks))) << "CLAP";
}

// ffmpeg hands the plug-in float samples and takes them back unchanged: its render is the
// tool's to the bit, not just within a float's rounding.
TEST_P(HostRenderCase, FfmpegEqualsTheTool)
{
  if (std::string(CORVALE_FFMPEG).empty())
    GTEST_SKIP() << "ffmpeg is not installed (package ffmpeg), or this build is instrumented";
  const RenderCase& c = GetParam();
  const PluginFiles plugin = Plugin(c.channels);
  const std::string in = Input(c.channels);
  const std::string tool = ToolRender(in, CliOptions(c.settings), c.toolBlock);
  EXPECT_TRUE(SameRender(tool, FfmpegRender(plugin.lv2Uri, in, c.settings)));
}

using corvale::kFilterBypass, corvale::kGain, corvale::kHpf, corvale::kLpf, corvale::kMicPre, corvale::kOutput,
  corvale::kOversampling, corvale::kPhase, corvale::kPreampBypass;

INSTANTIATE_TEST_SUITE_P(
  Settings, HostRenderCase,
  ::testing::Values(
    RenderCase{"StereoDefaults", 2, {}, 512, "512"},
    RenderCase{"StereoWorstCase", 2, WorstCase(), 64, "64"},
    RenderCase{"StereoWorstCaseHotInVaryingBlocks", 2,
               [] {
                 Settings s = WorstCase();
                 s.push_back({kGain, 12});
                 return s;
               }(),
               256, "1,300,17,4096,64"},
    RenderCase{"StereoLinePolarityAndTrim", 2, {{kPhase, 1}, {kGain, 10}, {kOutput, -3.5}}, 17, "17"},
    RenderCase{"StereoAmplifierOutFiltersIn", 2,
               {{kPreampBypass, 0}, {kFilterBypass, 1}, {kHpf, 4}, {kLpf, 4}, {kOutput, -24}}, 4096, "4096"},
    RenderCase{"MonoDefaults", 1, {}, 256, "256"},
    RenderCase{"MonoWorstCase", 1, WorstCase(), 100, "100"},
    RenderCase{"MonoWorstCaseVaryingBlocks", 1, WorstCase(), 64, "13,64,1000"},
    RenderCase{"MonoLinePolarityAndTrim", 1, {{kPhase, 1}, {kMicPre, 0}, {kOutput, 6.25}}, 1, "1"},
    RenderCase{"MonoOversampledFiltersOut", 1, {{kOversampling, 1}, {kGain, 9}, {kHpf, 3}}, 33, "33"}),
  [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// A host announces the block length it usually runs and then sends anything up to its maximum
// (LV2 promises no more; CLAP and VST3 hosts split blocks at automation points). Blocks of
// random length, most of them longer than the announced one, render exactly what fixed blocks
// render: nothing is reallocated or reset when a longer block than before arrives.
TEST_F(HostRender, RandomBlockSizesUpToTheMaximumEqualFixedBlocks)
{
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> size(1, 4096);
  std::string blocks = "64";
  for (int i = 0; i < 60; ++i)
    blocks += "," + std::to_string(size(random));
  Settings settings = WorstCase();
  settings.push_back({corvale::kGain, 12});
  for (int channels : {1, 2})
  {
    SCOPED_TRACE(std::to_string(channels) + " channel(s)");
    const PluginFiles plugin = Plugin(channels);
    const std::string in = Input(channels, 2 * kRate);
    const std::string tool = ToolRender(in, CliOptions(settings), 64);
    EXPECT_TRUE(SameRender(tool, Lv2Render(plugin.lv2Uri, in, Lv2Options(settings), blocks))) << "LV2";
    EXPECT_TRUE(SameRender(tool, ClapRender(plugin, in, ClapOptions(settings), blocks))) << "CLAP";
  }
}

// Our hosts' renders are compared as files (the package test compares an installed plug-in's
// render with the build tree's by checksum), so the same render made a second later must be the
// same file, not one whose header carries the time of writing.
TEST_F(HostRender, TheSameRenderLaterIsTheSameFile)
{
  const PluginFiles plugin = Plugin(2);
  const std::string in = Input(2);
  const std::string lv2 = ReadBytes(Lv2Render(plugin.lv2Uri, in, Lv2Options(WorstCase()), "64"));
  const std::string clap = ReadBytes(ClapRender(plugin, in, ClapOptions(WorstCase()), "64"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_TRUE(ReadBytes(Lv2Render(plugin.lv2Uri, in, Lv2Options(WorstCase()), "64")) == lv2) << "LV2";
  EXPECT_TRUE(ReadBytes(ClapRender(plugin, in, ClapOptions(WorstCase()), "64")) == clap) << "CLAP";
}

// A saved state restored before activation holds from the first sample, as the tool's --state
// does: LV2 through the state interface (the chunk as hex), CLAP through its state stream.
TEST_F(HostRender, StateRestoredBeforeActivationMatchesTheTool)
{
  for (int channels : {1, 2})
  {
    SCOPED_TRACE(channels);
    const PluginFiles plugin = Plugin(channels);
    const std::string in = Input(channels);
    ParamValues values = kDefaultValues;
    for (const Setting& setting : WorstCase())
      values[setting.param] = setting.value;
    values[kOutput] = -7.5;
    const std::string chunk = StateChunk(values, 700, 400, 1.25f);
    WriteText(Path("chunk.bin"), chunk);
    std::string hex;
    for (unsigned char byte : chunk)
    {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", byte);
      hex += digits;
    }
    const std::string tool = ToolRender(in, {"--state", "chunk.bin"}, 64);
    EXPECT_TRUE(SameRender(tool, Lv2Render(plugin.lv2Uri, in, {"--state-hex", hex}, "64"))) << "LV2";

    // The CLAP state of the same settings, saved by the host's state command.
    const std::vector<std::string> save = [&] {
      std::vector<std::string> args = {"--id", plugin.clapId, "state", plugin.clapFile, Path("clap.state")};
      for (const std::string& option : ClapOptions(WorstCase()))
        args.push_back(option);
      args.insert(args.end(), {"--set", std::to_string(static_cast<int>(kOutput)) + "=-7.5"});
      return args;
    }();
    const RunResult saved = clitest::Run(ClapHost(), save, mDir);
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_TRUE(SameRender(tool, ClapRender(plugin, in, {"--state", Path("clap.state")}, "64"))) << "CLAP";
  }
}

// Every factory preset, loaded by URI from the bundle, renders as its row of the preset table
// given to the tool: the bundle's presets are the source's table.
TEST_F(HostRender, Lv2PresetsRenderAsThePresetTable)
{
  for (int channels : {1, 2})
  {
    const PluginFiles plugin = Plugin(channels);
    const std::string in = Input(channels);
    for (int p = 0; p < corvale::kNumPresets; ++p)
    {
      SCOPED_TRACE(std::string(corvale::kPresets[p].name) + ", " + std::to_string(channels) + " channel(s)");
      Settings settings;
      for (int i = 0; i < corvale::kNumParams; ++i)
        settings.push_back({static_cast<corvale::EParams>(i), corvale::kPresets[p].values[i]});
      char uri[128];
      std::snprintf(uri, sizeof uri, "%s#preset%03d", plugin.lv2Uri, p + 1);
      const std::string tool = ToolRender(in, CliOptions(settings), 128);
      EXPECT_TRUE(SameRender(tool, Lv2Render(plugin.lv2Uri, in, {"--preset", uri}, "128")));
    }
  }
}

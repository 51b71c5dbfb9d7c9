// Ardour 7, headless through ardour7-lua, renders a session with Corvale on a stereo bus, and
// its export equals `corvale render` of the same signal with the same settings.
//
// The bus is fed by a generator (corvale_test_signal.lua) whose samples are a function of the
// timeline position; the test computes the same samples for the renderer. Two things follow
// from feeding the plug-in from inside its own bus, and the test checks both:
// - Ardour cannot compensate the plug-in's latency here: there is no disk reader upstream to
//   read ahead. It reports the bus's latency as the plug-in's, and the export carries the delay,
//   exactly as the renderer's output does with --no-compensate-latency.
// - Ardour runs the plug-in on silence from the moment it is inserted, so the export starts from
//   a state settled on silence rather than the renderer's fresh reset. The two differ only in the
//   residue of the ±1e-15 denormal guard, which shows only while the output is itself that
//   small, before the signal has come through; from then on every sample is identical.

#include "HostTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace clitest;
using namespace hosttest;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 24000;
// Frames after which the signal has come through every case's latency and filters. Before
// them the outputs may differ by the residue itself (below kResidue) or, as the signal comes
// through on top of it, by a few units in the last place.
constexpr int kSettledFrame = 256;
constexpr float kResidue = 1e-9f;
// After them the residue left in the recursive filters' state still tips a rounding the other
// way now and then, by a few units in the last place. A wrong setting, a lost parameter or a
// shifted alignment moves nearly every sample, by far more.
constexpr int kMostUlps = 16;
constexpr int kMostFlips = kFrames / 100;

// How many representable floats apart two finite floats of the same sign are.
int UlpDistance(float a, float b)
{
  int32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  if ((x < 0) != (y < 0))
    return a == b ? 0 : std::numeric_limits<int>::max();
  return static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(x) - y), std::numeric_limits<int>::max()));
}

// The generator's samples: corvale_test_signal.lua computes the same double from the position.
Channels TestSignal()
{
  Channels channels(2, std::vector<double>(kFrames));
  for (int c = 0; c < 2; ++c)
    for (int64_t n = 0; n < kFrames; ++n)
    {
      const int64_t hash = (n * 2654435761LL + (c + 1) * 1234567891LL) % 4294967296LL;
      channels[static_cast<size_t>(c)][static_cast<size_t>(n)] =
        static_cast<float>(static_cast<double>(hash) / 4294967296.0 * 1.6 - 0.8);
    }
  return channels;
}

struct ArdourCase
{
  const char* name;
  Settings settings;
  int latency;
};

class ArdourRender : public CliTest, public ::testing::WithParamInterface<ArdourCase>
{
protected:
  // Ardour's own configuration lives in the test's folder: the generator on its script path,
  // the float export preset among its presets, nothing of the user's.
  void Configure()
  {
    const fs::path config = Path("config");
    fs::create_directories(config / "ardour7" / "scripts");
    fs::create_directories(config / "ardour7" / "export");
    fs::create_directories(Path("home"));
    fs::create_directories(Path("export"));
    fs::copy_file(CORVALE_ARDOUR_DIR "/corvale_test_signal.lua", config / "ardour7" / "scripts" / "corvale_test_signal.lua");
    fs::copy_file(CORVALE_ARDOUR_DIR "/float-wav.preset", config / "ardour7" / "export" / "float-wav.preset");
    setenv("HOME", Path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("CORVALE_SESSION_DIR", Path("session").c_str(), 1);
    setenv("CORVALE_EXPORT_DIR", Path("export").c_str(), 1);
    setenv("CORVALE_FRAMES", std::to_string(kFrames).c_str(), 1);
    setenv("CORVALE_RATE", std::to_string(kRate).c_str(), 1);
    UseOurLv2Bundles();
  }
};

// Ardour counts the plug-in's controls from the latency output: parameter i is control i + 1.
std::string ArdourParams(const Settings& settings)
{
  std::string text;
  for (const Setting& setting : settings)
  {
    char item[64];
    std::snprintf(item, sizeof item, "%s%d=%.17g", text.empty() ? "" : ",", static_cast<int>(setting.param) + 1,
                  setting.value);
    text += item;
  }
  return text;
}

} // namespace

TEST_P(ArdourRender, ExportEqualsTheRenderer)
{
  const ArdourCase& c = GetParam();
  Configure();
  setenv("CORVALE_PARAMS", ArdourParams(c.settings).c_str(), 1);

  // Ardour 7.3 headless now and then aborts on a corrupted heap, with or without a plug-in on
  // the bus, mostly in its teardown after a good export: what counts is the script's own
  // report and the file, and one fresh session is allowed when the first run died early.
  RunResult ardour;
  for (int attempt = 0; attempt < 2 && ardour.out.find("exported") == std::string::npos; ++attempt)
  {
    fs::remove_all(Path("session"));
    ardour = clitest::Run("/usr/bin/timeout",
                          {"-k", "5", "120", CORVALE_ARDOUR_LUA, CORVALE_ARDOUR_DIR "/render_session.lua"}, mDir);
  }
  ASSERT_NE(ardour.out.find("exported"), std::string::npos) << "status " << ardour.status << "\n" << ardour.out << ardour.err;
  std::smatch latency;
  ASSERT_TRUE(std::regex_search(ardour.out, latency, std::regex("latency (\\d+)")));
  EXPECT_EQ(std::stoi(latency[1]), c.latency) << "the bus's latency as Ardour reports it";

  WriteAudio(Path("dry.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, TestSignal());
  std::vector<std::string> args = {"render", "dry.wav", "tool.wav", "--quiet", "--no-compensate-latency"};
  for (const std::string& option : CliOptions(c.settings))
    args.push_back(option);
  const RunResult tool = clitest::Run(CorvaleTool(), args, mDir);
  ASSERT_EQ(tool.status, 0) << tool.err;

  const Audio expected = ReadAudio(Path("tool.wav"));
  const Audio exported = ReadAudio(Path("export/wet.wav"));
  ASSERT_EQ(exported.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  ASSERT_EQ(exported.channels.size(), 2u);
  for (size_t ch = 0; ch < 2; ++ch)
  {
    SCOPED_TRACE("channel " + std::to_string(ch));
    ASSERT_EQ(exported.channels[ch].size(), static_cast<size_t>(kFrames));
    int flips = 0, far = 0;
    for (size_t i = 0; i < static_cast<size_t>(kFrames); ++i)
    {
      const float a = static_cast<float>(expected.channels[ch][i]), b = static_cast<float>(exported.channels[ch][i]);
      if (UlpDistance(a, b) > kMostUlps && std::fabs(a - b) > kResidue && far++ < 5)
        ADD_FAILURE() << "frame " << i << ": " << a << " rendered, " << b << " exported";
      flips += i >= static_cast<size_t>(kSettledFrame) && a != b;
    }
    EXPECT_EQ(far, 0) << "samples further apart than the residue explains";
    EXPECT_LE(flips, kMostFlips) << "samples not identical once the signal is through";
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, ArdourRender,
                         ::testing::Values(ArdourCase{"Defaults", {}, 0},
                                           ArdourCase{"WorstCase", WorstCase(), 81},
                                           ArdourCase{"LinePolarityLowpass",
                                                      {{corvale::kPhase, 1},
                                                       {corvale::kFilterBypass, 1},
                                                       {corvale::kLpf, 3}},
                                                      17}),
                         [](const ::testing::TestParamInfo<ArdourCase>& info) { return std::string(info.param.name); });

// Corvale's VST3 in Ardour 7.3, headless through ardour7-lua, used as a user would: every
// factory preset applies its values (choosing one used to freeze Ardour), and switching the
// oversampling moves the latency Ardour reports at once (it used to stay 0 until the plug-in
// was activated again). A freeze ends in the timeout and fails the test instead of hanging it.

#include "HostTestSupport.h"
#include "plugin/Corvale.h"
#include "plugin/Presets.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

class ArdourVst3 : public CliTest
{
protected:
  // A home of the test's own with Corvale's VST3 alone on VST3_PATH, scanned as Ardour's
  // Plugin Manager would (ardour7-lua never scans by itself).
  void SetUp() override
  {
    CliTest::SetUp();
    fs::create_directories(Path("home"));
    fs::create_directories(Path("vst3"));
    fs::copy(CORVALE_PLUGIN_DIR "/Corvale.vst3", Path("vst3/Corvale.vst3"), fs::copy_options::recursive);
    // Ardour trusts a scan only if it is newer than the module by whole seconds; a module
    // copied in the same second as the scan would be skipped as unscanned.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Path("vst3")))
      if (entry.path().extension() == ".so")
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(10));
    setenv("HOME", Path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", Path("home/.cache").c_str(), 1);
    setenv("VST3_PATH", Path("vst3").c_str(), 1);
    setenv("LD_LIBRARY_PATH", CORVALE_ARDOUR_LIB_DIR, 1);
    const RunResult scan = clitest::Run(CORVALE_ARDOUR_VST3_SCANNER, {"-q", Path("vst3/Corvale.vst3")}, mDir);
    unsetenv("LD_LIBRARY_PATH");
    ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  }

  // ardour7-lua aborts now and then in its own teardown, with or without a plug-in: what
  // counts is the script's report, and one more session is allowed when the first died early.
  // A freeze is not retried: the first run's timeout leaves no "done".
  RunResult Session(const std::string& check)
  {
    setenv("CORVALE_VST3_CHECK", check.c_str(), 1);
    setenv("CORVALE_SESSION_DIR", Path("session").c_str(), 1);
    RunResult ardour;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
      fs::remove_all(Path("session"));
      ardour = clitest::Run("/usr/bin/timeout", {"-k", "5", "90", CORVALE_ARDOUR_LUA, CORVALE_ARDOUR_DIR "/vst3_session.lua"}, mDir);
      if (ardour.out.find("done") != std::string::npos || ardour.status == 124 || ardour.status == 137)
        break;
    }
    return ardour;
  }
};

// Before each preset the user turns Output, Phase and Oversampling in Ardour's own controls,
// which Ardour hands the plug-in's controller only when it reads them back: the preset still
// sets all nine values, and Ardour reports the preset's latency.
TEST_F(ArdourVst3, EveryFactoryPresetAppliesItsValuesWithoutAFreeze)
{
  std::string names;
  for (const corvale::Preset& preset : corvale::kPresets)
    names += std::string(names.empty() ? "" : "|") + preset.name;
  setenv("CORVALE_PRESETS", names.c_str(), 1);
  const std::string unread = std::to_string(corvale::kOutput) + "=5.5|" + std::to_string(corvale::kPhase) + "=1|" +
                             std::to_string(corvale::kOversampling) + "=1";
  setenv("CORVALE_UNREAD", unread.c_str(), 1);
  const RunResult ardour = Session("presets");
  ASSERT_NE(ardour.out.find("done"), std::string::npos)
    << "status " << ardour.status << " (124: Ardour froze)\n" << ardour.out << ardour.err;

  ::Corvale plugin(iplug::InstanceInfo{});
  for (int p = 0; p < corvale::kNumPresets; ++p)
  {
    const corvale::Preset& preset = corvale::kPresets[p];
    SCOPED_TRACE(preset.name);
    std::smatch line;
    ASSERT_TRUE(std::regex_search(ardour.out, line, std::regex("preset " + std::string(preset.name) + ": ([^\n]*)")));
    std::istringstream values(line[1].str());
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      double value = NAN;
      ASSERT_TRUE(values >> value) << "parameter " << i;
      // Ardour holds VST3 values as floats: -8 comes back as -7.99999952.
      EXPECT_NEAR(value, preset.values[i], 1e-5) << corvale::kParams[i].name;
    }
    std::string word;
    int latency = -1;
    ASSERT_TRUE(values >> word >> latency) << line[1];
    plugin.RestorePreset(p);
    EXPECT_EQ(latency, plugin.CurrentLatency());
  }
}

TEST_F(ArdourVst3, OversamplingMovesTheReportedLatencyAtOnce)
{
  const RunResult ardour = Session("latency");
  ASSERT_NE(ardour.out.find("done"), std::string::npos) << "status " << ardour.status << "\n" << ardour.out << ardour.err;
  std::vector<int> latencies;
  const std::regex latency("latency (\\d+)");
  for (std::sregex_iterator it(ardour.out.begin(), ardour.out.end(), latency), end; it != end; ++it)
    latencies.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(latencies, (std::vector<int>{0, 64, 0})) << "at first, oversampling on, oversampling off";
}

} // namespace

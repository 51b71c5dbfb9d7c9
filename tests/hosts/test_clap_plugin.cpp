// The CLAP plug-ins as a CLAP host sees them, driven in process through our host: the
// parameter list in the plug-in's own order with its ranges and enumeration texts, text round
// trips, the latency each setting reports, and state that survives save, load and save again.

#include "ClapPlugin.h"
#include "CliHarness.h"
#include "HostTestSupport.h"
#include "DpfParameters.h"

#include <cstring>
#include <stdexcept>

using claphost::ClapPlugin;
using claphost::ParamValues;
using namespace hosttest;

namespace {

// Both plug-ins, stereo and mono: every check holds for each.
class ClapPluginTest : public ::testing::TestWithParam<int>
{
protected:
  ClapPluginTest() : mFiles(Plugin(GetParam())), mPlugin(mFiles.clapFile, mFiles.clapId) {}

  static ParamValues Values(const Settings& settings)
  {
    ParamValues values;
    for (const Setting& setting : settings)
      values.emplace_back(static_cast<clap_id>(setting.param), setting.value);
    return values;
  }

  PluginFiles mFiles;
  ClapPlugin mPlugin;
};

} // namespace

TEST_P(ClapPluginTest, FactoryHoldsThePluginUnderItsStableId)
{
  EXPECT_EQ(mPlugin.FactoryIds(), std::vector<std::string>{mFiles.clapId});
  EXPECT_STREQ(mPlugin.Descriptor().name, GetParam() == 1 ? "Corvale Mono" : "Corvale");
  EXPECT_STREQ(mPlugin.Descriptor().vendor, "Velt Mark");
  EXPECT_EQ(mPlugin.AudioChannels(true), GetParam());
  EXPECT_EQ(mPlugin.AudioChannels(false), GetParam());
}

// Ids are the plug-in's parameter indices, never renumbered; the host's bypass comes last.
TEST_P(ClapPluginTest, ParametersInThePluginsOrderWithItsRanges)
{
  const std::vector<claphost::ParamInfo> params = mPlugin.Params();
  ASSERT_EQ(params.size(), static_cast<size_t>(corvale::kDpfParamCount));
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const corvale::ParamRow& row = corvale::kParams[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(params[i].id, static_cast<clap_id>(i));
    EXPECT_EQ(params[i].name, row.name);
    EXPECT_EQ(params[i].minimum, row.min);
    EXPECT_EQ(params[i].maximum, row.max);
    EXPECT_EQ(params[i].defaultValue, row.defaultValue);
    EXPECT_EQ(mPlugin.Value(params[i].id), row.defaultValue);
    const bool stepped = row.kind == iplug::IParam::kTypeInt;
    EXPECT_EQ((params[i].flags & CLAP_PARAM_IS_STEPPED) != 0, stepped);
    EXPECT_NE(params[i].flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
  }
  const claphost::ParamInfo& bypass = params[corvale::kHostBypassIndex];
  EXPECT_EQ(bypass.id, static_cast<clap_id>(corvale::kHostBypassIndex));
  EXPECT_NE(bypass.flags & CLAP_PARAM_IS_BYPASS, 0u);
  EXPECT_EQ(bypass.defaultValue, 0.0);
}

// Enumerated parameters show the editor's texts and read them back; every other step and a
// spread of Output levels read back through their text.
TEST_P(ClapPluginTest, ValueTextRoundTrips)
{
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const corvale::ParamRow& row = corvale::kParams[i];
    SCOPED_TRACE(row.name);
    const clap_id id = static_cast<clap_id>(i);
    for (const corvale::ParamDisplayText& display : row.displayTexts)
    {
      EXPECT_EQ(mPlugin.ValueToText(id, display.value), display.text);
      EXPECT_EQ(mPlugin.TextToValue(id, display.text), display.value);
    }
    if (row.kind == iplug::IParam::kTypeInt)
      for (double step = row.min; step <= row.max; ++step)
      {
        const std::optional<std::string> text = mPlugin.ValueToText(id, step);
        ASSERT_TRUE(text);
        EXPECT_EQ(mPlugin.TextToValue(id, *text), step) << *text;
      }
  }
  for (double level : {-24.0, -12.5, -3.5, 0.0, 0.1, 6.25, 24.0})
  {
    const std::optional<std::string> text = mPlugin.ValueToText(corvale::kOutput, level);
    ASSERT_TRUE(text);
    const std::optional<double> back = mPlugin.TextToValue(corvale::kOutput, *text);
    ASSERT_TRUE(back) << *text;
    // Shown to one decimal, as in the editor: the text reads back as the value it shows.
    EXPECT_NEAR(*back, level, 0.05 + 1e-9) << *text;
    EXPECT_EQ(mPlugin.ValueToText(corvale::kOutput, *back), text);
  }
}

struct LatencyCase
{
  const char* name;
  Settings settings;
  uint32_t latency;
};

// Settings flushed before activation, one block processed, then what a host does between
// blocks: the plug-in asks for a restart when its latency changed while active.
uint32_t LatencyAfterOneBlock(ClapPlugin& plugin, int channels, const ParamValues& settings)
{
  plugin.Flush(settings);
  plugin.Activate(48000.0, 64);
  std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(64, 0.25f));
  std::vector<std::vector<float>> out = in;
  std::vector<const float*> inputs;
  std::vector<float*> outputs;
  for (size_t c = 0; c < in.size(); ++c)
  {
    inputs.push_back(in[c].data());
    outputs.push_back(out[c].data());
  }
  plugin.Process(inputs.data(), outputs.data(), 64);
  plugin.HandleRequests();
  return plugin.Latency();
}

using ClapLatency = ClapPluginTest;

TEST_P(ClapLatency, ReportedBySettingsFromTheFirstBlock)
{
  using corvale::kFilterBypass, corvale::kLpf, corvale::kOversampling, corvale::kPreampBypass;
  const LatencyCase cases[] = {
    {"defaults", {}, 0},
    {"filters in, low-pass off", {{kFilterBypass, 1}}, 0},
    {"low-pass in", {{kFilterBypass, 1}, {kLpf, 3}}, 17},
    {"low-pass set but filters out", {{kLpf, 3}}, 0},
    {"oversampling", {{kOversampling, 1}}, 64},
    {"oversampling with the amplifier out", {{kOversampling, 1}, {kPreampBypass, 0}}, 0},
    {"worst case", WorstCase(), 81},
  };
  for (const LatencyCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
    EXPECT_EQ(LatencyAfterOneBlock(plugin, GetParam(), Values(c.settings)), c.latency);
    if (c.latency != 0)
    {
      EXPECT_GE(plugin.LatencyChangedCount(), 1) << "the host must be told";
    }
  }
}

struct StateCase
{
  const char* name;
  Settings settings;
};

using ClapState = ClapPluginTest;

// A state saved, loaded into a fresh instance and saved again is byte-identical, carries the
// 84-byte chunk the tool saves for the same settings, and gives the fresh instance the values.
TEST_P(ClapState, SaveLoadSaveIsIdenticalAndCarriesTheChunk)
{
  const StateCase cases[] = {
    {"defaults", {}},
    {"worst case", WorstCase()},
    {"every parameter off its default",
     {{corvale::kGain, 12}, {corvale::kOutput, -23.5}, {corvale::kHpf, 4}, {corvale::kLpf, 1},
      {corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}, {corvale::kMicPre, 1}, {corvale::kPhase, 1},
      {corvale::kOversampling, 1}}},
  };
  for (const StateCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClapPlugin saver(mFiles.clapFile, mFiles.clapId);
    saver.Flush(Values(c.settings));
    const std::vector<uint8_t> first = saver.SaveState();

    ClapPlugin loader(mFiles.clapFile, mFiles.clapId);
    ASSERT_TRUE(loader.LoadState(first));
    EXPECT_EQ(loader.SaveState(), first);

    clitest::ParamValues values = clitest::kDefaultValues;
    for (const Setting& setting : c.settings)
      values[setting.param] = setting.value;
    EXPECT_EQ(StreamValue(first, "chunk"), Hex(clitest::StateChunk(values)));
    for (int i = 0; i < corvale::kNumParams; ++i)
      EXPECT_EQ(loader.Value(static_cast<clap_id>(i)), values[static_cast<size_t>(i)]) << corvale::kParams[i].symbol;
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapPluginTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
INSTANTIATE_TEST_SUITE_P(Channels, ClapLatency, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
INSTANTIATE_TEST_SUITE_P(Channels, ClapState, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });

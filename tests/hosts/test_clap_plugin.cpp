// The CLAP plug-ins as a CLAP host sees them, driven in process through our host: the
// parameter list in the plug-in's own order with its ranges and enumeration texts, text round
// trips, the latency each setting reports, and state that survives save, load and save again.

#include "ClapPlugin.h"
#include "CliHarness.h"
#include "HostTestSupport.h"
#include "DpfParameters.h"

#include <cmath>
#include <cstring>
#include <random>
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

// Value to text to value, as clap-validator checks it, at every step of every parameter:
// enumerated ones show the editor's texts and read them back, Output's every tenth of a dB
// (the step its text shows) reads back as exactly that value and shows the same text again,
// and the host's bypass reads back its two positions.
TEST_P(ClapPluginTest, ValueTextRoundTripsAtEveryStep)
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
    // Steps counted in integers and divided once, so each value is the double its decimal
    // text stands for.
    const double perUnit = std::round(1.0 / row.step);
    const long first = std::lround(row.min * perUnit), last = std::lround(row.max * perUnit);
    for (long step = first; step <= last; ++step)
    {
      const double value = static_cast<double>(step) / perUnit;
      const std::optional<std::string> text = mPlugin.ValueToText(id, value);
      ASSERT_TRUE(text) << value;
      const std::optional<double> back = mPlugin.TextToValue(id, *text);
      ASSERT_TRUE(back) << *text;
      EXPECT_EQ(*back, value) << *text;
      EXPECT_EQ(mPlugin.ValueToText(id, *back), text);
    }
  }
  const clap_id bypass = corvale::kHostBypassIndex;
  for (double position : {0.0, 1.0})
  {
    const std::optional<std::string> text = mPlugin.ValueToText(bypass, position);
    ASSERT_TRUE(text);
    EXPECT_EQ(mPlugin.TextToValue(bypass, *text), position) << *text;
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

// Every parameter at a random value of its range: a step for stepped ones, any value a host
// float holds for Output.
Settings RandomSettings(unsigned seed)
{
  std::mt19937 random(seed);
  Settings settings;
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const corvale::ParamRow& row = corvale::kParams[i];
    std::uniform_real_distribution<double> range(row.min, row.max);
    const double value = row.kind == iplug::IParam::kTypeInt ? std::round(range(random))
                                                              : static_cast<double>(static_cast<float>(range(random)));
    settings.push_back({static_cast<corvale::EParams>(i), value});
  }
  return settings;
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
    {"random values, as clap-validator sets them", RandomSettings(20261217)},
    {"other random values", RandomSettings(4)},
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
    // Through host streams that move a few bytes a call, as clap-validator's buffered
    // streams do: every size that ends a read at a different point of the texts.
    for (size_t size = 1; size <= 64; ++size)
    {
      EXPECT_EQ(saver.SaveState(size), first) << "written " << size << " at a time";
      ClapPlugin buffered(mFiles.clapFile, mFiles.clapId);
      ASSERT_TRUE(buffered.LoadState(first, size));
      EXPECT_EQ(buffered.SaveState(size), first) << "read " << size << " at a time";
    }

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

// The CLAP plug-ins as a CLAP host sees them, driven in process through our host: the
// parameter list in the plug-in's own order with its ranges and enumeration texts, text round
// trips, the latency each setting reports, and state that survives save, load and save again.

#include "ClapPlugin.h"
#include "CliHarness.h"
#include "HostTestSupport.h"
#include "DpfParameters.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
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

class ClapLatency : public ClapPluginTest
{
protected:
  // Changes an active plug-in gets between blocks, in a step `deliver` makes, report the latency
  // they cause at once: the plug-in asks for the restart that tells the host, and the host reads
  // the new value before any audio. The next block reports the same and asks for nothing more.
  void ExpectLatencyMovesAtOnce(const std::function<void(ClapPlugin&, const ParamValues&)>& deliver)
  {
    ClapPlugin& plugin = mPlugin;
    const int channels = GetParam();
    using corvale::kFilterBypass, corvale::kLpf, corvale::kOversampling, corvale::kPreampBypass;
    const LatencyCase steps[] = {
      {"oversampling on", {{kOversampling, 1}}, 64},
      {"low-pass in as well", {{kFilterBypass, 1}, {kLpf, 3}}, 81},
      {"amplifier out", {{kPreampBypass, 0}}, 17},
      {"filters out, amplifier in", {{kFilterBypass, 0}, {kPreampBypass, 1}}, 64},
      {"oversampling off", {{kOversampling, 0}}, 0},
    };
    plugin.Activate(48000.0, 64);
    const claphost::Planar block(static_cast<size_t>(channels), std::vector<float>(64, 0.25f));
    plugin.Process(block);
    plugin.HandleRequests();
    ASSERT_EQ(plugin.Latency(), 0u);
    for (const LatencyCase& step : steps)
    {
      SCOPED_TRACE(step.name);
      const int restarts = plugin.RestartRequestCount();
      deliver(plugin, Values(step.settings));
      EXPECT_EQ(plugin.RestartRequestCount(), restarts + 1) << "the changes must ask for the restart";
      plugin.HandleRequests();
      EXPECT_EQ(plugin.Latency(), step.latency);
      // The next block runs on those settings and reports the same.
      plugin.Process(block);
      plugin.HandleRequests();
      EXPECT_EQ(plugin.Latency(), step.latency);
      EXPECT_EQ(plugin.RestartRequestCount(), restarts + 1);
    }
  }
};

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

// Hosts deliver changes in process calls without frames (to flush automation while the
// transport stands, or between blocks) and read the latency right after.
TEST_P(ClapLatency, EmptyProcessCallsMoveTheLatencyAtOnce)
{
  const size_t channels = static_cast<size_t>(GetParam());
  ExpectLatencyMovesAtOnce([channels](ClapPlugin& plugin, const ParamValues& changes) {
    EXPECT_TRUE(plugin.Process(claphost::Planar(channels), changes).front().empty());
  });
}

// A host may also flush them through the parameters extension without a process call, and
// reads the latency right after the flush, before the next block.
TEST_P(ClapLatency, ParameterFlushesOfAnActivePlugInMoveTheLatencyAtOnce)
{
  ExpectLatencyMovesAtOnce([](ClapPlugin& plugin, const ParamValues& changes) { plugin.Flush(changes); });
}

// A call without frames is still a block for the plug-in: the filter pots take their block's
// glide step there. Three instances get the same change of the low-pass in an empty call; one
// of them gets a second empty call. From then on its output differs from the other two, which
// stay equal: the glide has gone one step further in it.
TEST_P(ClapLatency, EmptyProcessCallsStepTheGlides)
{
  const claphost::Planar block(static_cast<size_t>(GetParam()), std::vector<float>(64, 0.25f));
  const claphost::Planar none(static_cast<size_t>(GetParam()));
  ClapPlugin once(mFiles.clapFile, mFiles.clapId), twice(mFiles.clapFile, mFiles.clapId),
    onceAgain(mFiles.clapFile, mFiles.clapId);
  for (ClapPlugin* plugin : {&once, &twice, &onceAgain})
  {
    plugin->Activate(48000.0, 64);
    plugin->Process(block, Values({{corvale::kFilterBypass, 1}}));
    plugin->Process(none, Values({{corvale::kLpf, 1}}));
  }
  twice.Process(none);
  const claphost::Planar out = once.Process(block);
  EXPECT_NE(twice.Process(block), out);
  EXPECT_EQ(onceAgain.Process(block), out);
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

// How a value reaches the plug-in: a parameter event in a block with audio, in an empty
// process call, or the params flush of an inactive plug-in.
enum class Path { kBlock, kEmptyCall, kFlush };

struct PathCase
{
  const char* name;
  Path path;
};

const PathCase kPaths[] = {
  {"event in a block", Path::kBlock},
  {"event in an empty call", Path::kEmptyCall},
  {"flush while inactive", Path::kFlush},
};

void Deliver(ClapPlugin& plugin, Path path, int channels, const ParamValues& values)
{
  if (path == Path::kFlush)
  {
    plugin.Deactivate();
    plugin.Flush(values);
    plugin.Activate(48000.0, 64);
    return;
  }
  const size_t frames = path == Path::kBlock ? 64 : 0;
  plugin.Process(claphost::Planar(static_cast<size_t>(channels), std::vector<float>(frames, 0.1f)), values);
  plugin.HandleRequests();
}

using ClapNonNumbers = ClapPluginTest;

// A value that is not a number is no setting: through every path and on every parameter (the
// host's bypass included) it leaves the value, its text and the saved state as they were.
// Infinities are out-of-range values like any other and land on the range's ends.
TEST_P(ClapNonNumbers, NaNChangesNothingAndInfinitiesLandOnTheEnds)
{
  // Off every default and end where the range allows, so that a move shows.
  const Settings start = {{corvale::kGain, 7}, {corvale::kOutput, -3.5}, {corvale::kHpf, 2}, {corvale::kLpf, 1},
                          {corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 1}, {corvale::kMicPre, 1},
                          {corvale::kPhase, 1}, {corvale::kOversampling, 1}};
  ParamValues startValues = Values(start);
  startValues.emplace_back(corvale::kHostBypassIndex, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  for (const PathCase& path : kPaths)
    for (int i = 0; i < corvale::kDpfParamCount; ++i)
    {
      const clap_id id = static_cast<clap_id>(i);
      SCOPED_TRACE(std::string(path.name) + ", parameter " + std::to_string(i));
      ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
      plugin.Flush(startValues);
      plugin.Activate(48000.0, 64);
      Deliver(plugin, Path::kBlock, GetParam(), {});
      const double before = plugin.Value(id);
      const std::optional<std::string> shown = plugin.ValueToText(id, before);
      const std::vector<uint8_t> saved = plugin.SaveState();

      Deliver(plugin, path.path, GetParam(), {{id, std::numeric_limits<double>::quiet_NaN()}});
      EXPECT_EQ(plugin.Value(id), before);
      EXPECT_EQ(plugin.ValueToText(id, plugin.Value(id)), shown);
      EXPECT_EQ(plugin.SaveState(), saved);

      const claphost::ParamInfo info = plugin.Params()[static_cast<size_t>(i)];
      Deliver(plugin, path.path, GetParam(), {{id, inf}});
      EXPECT_EQ(plugin.Value(id), info.maximum);
      Deliver(plugin, path.path, GetParam(), {{id, -inf}});
      EXPECT_EQ(plugin.Value(id), info.minimum);
      if (i < corvale::kNumParams)
      {
        EXPECT_EQ(ClapChunk(plugin.SaveState()).values[i], info.minimum);
      }
    }
}

// Many random values from a host that sends anything (in range, far out of it, NaN, both
// infinities, subnormals, values no float holds) in blocks of random length, empty ones
// included, and flushes between: no saved chunk ever holds a NaN, and every value is where
// the plug-in's own rules put the last real number (rounded to the float DPF passes on, an
// echo of the current value kept as its double, stepped values rounded, all clamped).
TEST_P(ClapNonNumbers, SavedChunkNeverHoldsNaNAfterFuzz)
{
  std::mt19937 random(GetParam() == 1 ? 11u : 22u);
  std::uniform_int_distribution<int> param(0, corvale::kNumParams - 1), kind(0, 7), frames(0, 64);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  iplug::IParam expected[corvale::kNumParams];
  for (int i = 0; i < corvale::kNumParams; ++i)
    corvale::DeclareParam(expected[i], corvale::kParams[i]);

  ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
  plugin.Activate(48000.0, 64);
  for (int round = 0; round < 400; ++round)
  {
    ParamValues values;
    for (int n = 0; n < 8; ++n)
    {
      const int i = param(random);
      const corvale::ParamRow& row = corvale::kParams[i];
      double value = 0.0;
      switch (kind(random))
      {
        case 0: value = std::numeric_limits<double>::quiet_NaN(); break;
        case 1: value = std::numeric_limits<double>::infinity(); break;
        case 2: value = -std::numeric_limits<double>::infinity(); break;
        case 3: value = (unit(random) - 0.5) * 2e6; break;
        case 4: value = (unit(random) - 0.5) * 1e-310; break; // subnormal
        case 5: value = (unit(random) - 0.5) * 1e300; break;  // a float holds none of these
        default: value = row.min + (row.max - row.min) * unit(random); break;
      }
      values.emplace_back(static_cast<clap_id>(i), value);
      // What the plug-in does with it, as the host's float reaches it.
      const float received = static_cast<float>(value);
      if (received == received && received != static_cast<float>(expected[i].Value()))
        expected[i].Set(static_cast<double>(received));
    }
    if (round % 10 == 9)
    {
      plugin.Deactivate();
      plugin.Flush(values);
      plugin.Activate(48000.0, 64);
    }
    else
      plugin.Process(claphost::Planar(static_cast<size_t>(GetParam()), std::vector<float>(static_cast<size_t>(frames(random)), 0.1f)),
                     values);
    plugin.HandleRequests();

    const corvale::StateChunkContents chunk = ClapChunk(plugin.SaveState());
    ASSERT_EQ(chunk.valuesPresent, corvale::kNumParams);
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      ASSERT_FALSE(std::isnan(chunk.values[i])) << corvale::kParams[i].name << " after round " << round;
      ASSERT_EQ(chunk.values[i], expected[i].Value()) << corvale::kParams[i].name << " after round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapNonNumbers, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
INSTANTIATE_TEST_SUITE_P(Channels, ClapPluginTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
INSTANTIATE_TEST_SUITE_P(Channels, ClapLatency, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
INSTANTIATE_TEST_SUITE_P(Channels, ClapState, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });

// The LV2 plug-ins as a host sees them: the description in the bundles, the state a session
// keeps, the latency and the host bypass, the presets, and audio equal to the binding's.
#include "plugin/HostWords.h"
#include "Lv2Plugin.h"

#include "DpfParameters.h"
#include "platform/StateHex.h"
#include "plugin/Corvale.h"
#include "plugin/Presets.h"
#include "tests/binding/TestHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Hosts see the state under these full keys, the "urn:distrho:" prefix joined to the plug-in's own
// key, so every SaveState result and every RestoreState argument below is keyed by them.
const std::string kChunkKey = std::string("urn:distrho:") + corvale::kChunkStateKey;
const std::string kEditorKey = std::string("urn:distrho:") + corvale::kEditorStateKey;

// One bundle under test: the URI the host finds it by, the number of audio ports it must have in
// each direction, and the name its description must give.
struct PluginCase
{
  const char* uri;
  int channels;
  const char* name;
};

// The stereo and the mono plug-in; the instantiation at the end runs each TEST_P once for each
// entry.
const PluginCase kPluginCases[] = {
  {"urn:veltmark:corvale", 2, "Corvale"},
  {"urn:veltmark:corvale-mono", 1, "Corvale Mono"},
};

// Loads both bundles from the build's binary directory on the first call only, as a function-local
// static, and shares that one world with every test and every instance that follows.
const lv2host::Lv2World& World()
{
  static const lv2host::Lv2World world(
    {std::string(CORVALE_DPF_BIN_DIR) + "/Corvale.lv2", std::string(CORVALE_DPF_BIN_DIR) + "/CorvaleMono.lv2"});
  return world;
}

// Our LV2 test host on this build's bundles, at 48 kHz, run in blocks of per-channel vectors.
class Lv2Instance
{
public:
  // The largest block the instance is set up for: no Run may pass more frames, and the reference
  // in RendersTheSameBitsAsTheBinding is given the same size so that both are prepared alike.
  static constexpr int kMaxBlock = 4096;

  explicit Lv2Instance(const std::string& uri) : mPlugin(World(), uri, 48000.0, kMaxBlock) {}

  void SetControl(const std::string& symbol, float value) { mPlugin.SetControl(symbol, value); }
  int Latency() const { return mPlugin.Latency(); }
  void Activate() { mPlugin.Activate(); }
  std::map<std::string, std::string> SaveState() { return mPlugin.SaveState(); }
  void RestoreState(const std::map<std::string, std::string>& values) { mPlugin.RestoreState(values); }
  void LoadPreset(const std::string& uri) { mPlugin.LoadPreset(uri); }
  const std::vector<lv2host::ControlPort>& Controls() const { return mPlugin.ControlInputs(); }

  // Hands the plug-in one pointer per channel and returns fresh buffers; inputs must hold at least
  // one channel (at(0) throws otherwise), and all channels are taken to be as long as the first.
  std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& inputs)
  {
    const int frames = static_cast<int>(inputs.at(0).size()); // 0 for a run without frames
    // Sized by the plug-in's own output count, not by the input's, so a caller can check that the
    // two agree; with no frames each output channel is empty.
    std::vector<std::vector<float>> outputs(static_cast<size_t>(mPlugin.AudioOutputs()),
                                            std::vector<float>(static_cast<size_t>(frames)));
    std::vector<const float*> in;
    std::vector<float*> out;
    for (const std::vector<float>& channel : inputs)
      in.push_back(channel.data());
    for (std::vector<float>& channel : outputs)
      out.push_back(channel.data());
    mPlugin.Run(in.data(), out.data(), frames);
    return outputs;
  }

private:
  lv2host::Lv2Plugin mPlugin;
};

// The nine values of a saved state, in index order.
std::vector<double> ChunkValues(const std::string& hex)
{
  const std::vector<uint8_t> bytes = corvale::HexToBytes(hex);
  std::vector<double> values;
  for (size_t pos = 12; pos + 8 <= bytes.size(); pos += 8)
  {
    double v;
    // memcpy rather than a cast, since position 12 is not aligned for a double; bytes are read in
    // host order.
    std::memcpy(&v, bytes.data() + pos, sizeof v);
    values.push_back(v);
  }
  return values;
}

// Builds the chunk as it is laid out for these tests: int width, int height and float scale (4
// bytes each), then each value as an 8-byte double in host order, all as hex. Nine values give 84
// bytes, that is 168 hex digits; no values give only the head, 24 hex digits.
std::string ChunkHex(int32_t width, int32_t height, float scale, const std::vector<double>& values)
{
  std::vector<uint8_t> bytes(12 + 8 * values.size());
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  std::memcpy(bytes.data() + 8, &scale, 4);
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(bytes.data() + 12 + 8 * i, &values[i], 8);
  return corvale::BytesToHex(bytes);
}

// Deterministic test audio: two sines of amplitude 0.5 and 0.2, the faster one scaled by channel
// number so that the channels differ. The offset continues the same signal, so TestSignal(c, 256,
// 128) follows on where a 128-frame block ended.
std::vector<std::vector<float>> TestSignal(int channels, int frames, int offset)
{
  std::vector<std::vector<float>> signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] =
        static_cast<float>(0.5 * std::sin(0.031 * (i + offset) * (c + 1)) + 0.2 * std::sin(0.0007 * (i + offset)));
  return signal;
}

// gtest calls this to print the parameter in failure messages and traces, so a failing case names
// its plug-in URI.
void PrintTo(const PluginCase& pc, std::ostream* os)
{
  *os << pc.uri;
}

class Lv2Plugin : public ::testing::TestWithParam<PluginCase>
{
};

// Gives an empty string for a null node, so a missing name or label fails the comparison instead
// of crashing.
std::string NodeString(const LilvNode* node)
{
  return node ? lilv_node_as_string(node) : "";
}

TEST_P(Lv2Plugin, DescribesTheNineParametersLatencyBypassAndPresets)
{
  const PluginCase& pc = GetParam();
  LilvWorld* w = World().Get();
  const LilvPlugin* plugin = World().Find(pc.uri);
  ASSERT_NE(plugin, nullptr);
  LilvNode* name = lilv_plugin_get_name(plugin);
  EXPECT_EQ(NodeString(name), pc.name);
  lilv_node_free(name);

  LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
  LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
  LilvNode* output = lilv_new_uri(w, LV2_CORE__OutputPort);
  // Both audio-port counts must equal the plug-in's channel count: 2 in and 2 out for the stereo
  // case, 1 and 1 for the mono one.
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, input, nullptr), static_cast<uint32_t>(pc.channels));
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, output, nullptr), static_cast<uint32_t>(pc.channels));

  // The binding's own plug-in serves as the reference: each port's name, range and type must agree
  // with its parameter of the same index.
  Corvale reference{iplug::InstanceInfo{}};
  LilvNode* integer = lilv_new_uri(w, LV2_CORE__integer);
  LilvNode* toggled = lilv_new_uri(w, LV2_CORE__toggled);
  LilvNode* enumeration = lilv_new_uri(w, LV2_CORE__enumeration);
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const iplug::IParam& param = *reference.GetParam(i);
    SCOPED_TRACE(param.GetName());
    LilvNode* symbol = lilv_new_string(w, corvale::kParams[i].symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
    lilv_node_free(symbol);
    ASSERT_NE(port, nullptr);
    LilvNode* portName = lilv_port_get_name(plugin, port);
    EXPECT_EQ(NodeString(portName), param.GetName());
    lilv_node_free(portName);
    LilvNode *def, *min, *max;
    // The three nodes are returned for the caller to free, which the loop below does; they are
    // compared as floats because LV2 control ports hold floats.
    lilv_port_get_range(plugin, port, &def, &min, &max);
    EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(param.GetDefault()));
    EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(param.GetMin()));
    EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(param.GetMax()));
    for (LilvNode* n : {def, min, max})
      lilv_node_free(n);

    // The port properties follow the parameter: integer for an int parameter, enumeration whenever
    // it has display texts, and toggled only for an int parameter without texts.
    const bool isInt = param.Type() == iplug::IParam::kTypeInt;
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer), isInt);
    const auto& texts = param.GetDisplayTexts();
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), !texts.empty());
    EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), isInt && texts.empty());

    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    // Keyed by the point's value, so repeated values collapse into one entry and then fail the
    // size check below.
    std::map<float, std::string> labels;
    LILV_FOREACH(scale_points, it, points)
    {
      const LilvScalePoint* point = lilv_scale_points_get(points, it);
      labels[lilv_node_as_float(lilv_scale_point_get_value(point))] =
        lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    // The editor's texts, or a switch's words ("In"/"Out", "On"/"Off") as labels of its positions.
    const corvale::HostWords words = corvale::HostWordsFor(i);
    // The counts must match before the labels are compared, so an extra scale point in the bundle
    // fails here too.
    ASSERT_EQ(labels.size(), words.words.size());
    for (const corvale::HostWord& word : words.words)
      EXPECT_EQ(labels[static_cast<float>(word.value)], word.text);
  }

  LilvNode* latency = lilv_new_uri(w, LV2_CORE__latency);
  LilvNode* enabled = lilv_new_uri(w, LV2_CORE__enabled);
  // The latency must be found by designation on an output port, and the host bypass by designation
  // on an input port.
  EXPECT_NE(lilv_plugin_get_port_by_designation(plugin, output, latency), nullptr)
    << "the latency output";
  EXPECT_NE(lilv_plugin_get_port_by_designation(plugin, input, enabled), nullptr) << "the host bypass";

  LilvNode* presetClass = lilv_new_uri(w, LV2_PRESETS__Preset);
  LilvNode* label = lilv_new_uri(w, LILV_NS_RDFS "label");
  LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
  std::vector<std::string> names;
  LILV_FOREACH(nodes, it, presets)
  {
    const LilvNode* preset = lilv_nodes_get(presets, it);
    // Loads the preset's own data so that its rdfs:label can be read; a preset without a label
    // gives an empty name through NodeString.
    lilv_world_load_resource(w, preset);
    LilvNode* presetName = lilv_world_get(w, preset, label, nullptr);
    names.push_back(NodeString(presetName));
    lilv_node_free(presetName);
  }
  lilv_nodes_free(presets);
  std::vector<std::string> expected;
  for (const corvale::Preset& preset : corvale::kPresets)
    expected.emplace_back(preset.name);
  // Both lists are sorted because the order in which lilv returns related presets is not relied
  // on; duplicates still count.
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);

  // Frees the nodes made with lilv_new_uri above; the nodes obtained from ports and scale points
  // were freed where they were used.
  for (LilvNode* n : {audio, input, output, integer, toggled, enumeration, latency, enabled, presetClass, label})
    lilv_node_free(n);
}

TEST_P(Lv2Plugin, StateSavedLoadedAndSavedAgainIsByteIdentical)
{
  const PluginCase& pc = GetParam();
  Lv2Instance first(pc.uri);
  // Seven controls are set. The two left alone are expected back at 0 and 1 in the chunk below.
  const std::map<std::string, float> settings = {{"gain", 9},   {"output", -7.5f}, {"highpass_filter", 2},
                                                 {"lowpass_filter", 3}, {"filter_bypass", 1}, {"mic_pre", 1},
                                                 {"oversampling", 1}};
  for (const auto& [symbol, value] : settings)
    first.SetControl(symbol, value);
  // Editor state as "width height scale"; it makes up the 12-byte head of the saved chunk.
  first.RestoreState({{kEditorKey, "575 333 1.25"}});
  first.Activate();
  // A block runs before saving, so that control values set on the ports have been read by the
  // plug-in.
  first.Run(TestSignal(pc.channels, 64, 0));
  const std::map<std::string, std::string> saved = first.SaveState();
  ASSERT_EQ(saved.count(kChunkKey), 1u);
  EXPECT_EQ(saved.at(kChunkKey),
            ChunkHex(575, 333, 1.25f, {9, -7.5, 2, 3, 1, 1, 1, 0, 1}));

  Lv2Instance second(pc.uri);
  second.RestoreState(saved);
  second.Activate();
  second.Run(TestSignal(pc.channels, 64, 0));
  // The whole map must come back, not just the chunk, so any other saved key must also survive a
  // restore.
  EXPECT_EQ(second.SaveState(), saved);
}

// A restored value a float cannot hold exactly comes back to the plug-in as the float the host
// was shown; that echo must leave the restored value as it was.
TEST_P(Lv2Plugin, HostEchoOfARestoredValueKeepsItsDouble)
{
  const PluginCase& pc = GetParam();
  Lv2Instance instance(pc.uri);
  const std::string chunk = ChunkHex(0, 0, 0.0f, {4, -12.3, 0, 0, 0, 1, 0, 0, 0});
  instance.RestoreState({{kChunkKey, chunk}});
  // As a float, -12.3 is not exactly the double that was restored; after the run the chunk must
  // still hold the double's bits.
  instance.SetControl("output", static_cast<float>(-12.3));
  instance.Activate();
  instance.Run(TestSignal(pc.channels, 32, 0));
  EXPECT_EQ(instance.SaveState().at(kChunkKey), chunk);
}

// A label for the trace, controls to set before activation, and the latency in frames expected
// afterwards.
struct LatencyCase
{
  const char* what;
  std::map<std::string, float> settings;
  int latency;
};

TEST_P(Lv2Plugin, ReportsLatencyFromTheFirstBlockAndBypassesDelayedByIt)
{
  const PluginCase& pc = GetParam();
  // The numbers add up: 17 with the low-pass section in, 64 with oversampling, and 17 + 64 = 81
  // with both. A section that is switched out adds nothing, and low-pass positions 2 and 4 report
  // the same 17.
  const LatencyCase cases[] = {
    {"defaults", {}, 0},
    {"low-pass in", {{"filter_bypass", 1}, {"lowpass_filter", 2}}, 17},
    {"low-pass chosen, section out", {{"lowpass_filter", 2}}, 0},
    {"oversampling", {{"oversampling", 1}}, 64},
    {"oversampling, amplifier out", {{"oversampling", 1}, {"preamp_bypass", 0}}, 0},
    {"both", {{"oversampling", 1}, {"filter_bypass", 1}, {"lowpass_filter", 4}}, 81},
  };
  for (const LatencyCase& lc : cases)
  {
    SCOPED_TRACE(lc.what);
    Lv2Instance instance(pc.uri);
    for (const auto& [symbol, value] : lc.settings)
      instance.SetControl(symbol, value);
    instance.Activate();
    instance.Run(TestSignal(pc.channels, 128, 0));
    // Read after the very first block: the port must already show the latency before any later
    // block.
    EXPECT_EQ(instance.Latency(), lc.latency);

    // Setting the host bypass to 0 switches it on; from then on, each output frame must equal the
    // input latency frames earlier within this block. For a latency of 81, output frame 81 must
    // equal input frame 0. The first latency frames come from the previous block and are not
    // checked.
    instance.SetControl("lv2_enabled", 0.0f);
    const auto in = TestSignal(pc.channels, 256, 128);
    const auto out = instance.Run(in);
    ASSERT_EQ(out.size(), in.size());
    for (size_t c = 0; c < in.size(); ++c)
      for (size_t i = static_cast<size_t>(lc.latency); i < in[c].size(); ++i)
        ASSERT_EQ(out[c][i], in[c][i - static_cast<size_t>(lc.latency)]) << "channel " << c << " frame " << i;
  }
}

// Hosts run a plug-in for no frames to deliver control changes, and read the latency port
// after: the port shows the new settings' latency from that very call, before any audio.
TEST_P(Lv2Plugin, RunWithoutFramesReportsTheNewLatencyAtOnce)
{
  const PluginCase& pc = GetParam();
  const LatencyCase steps[] = {
    {"oversampling on", {{"oversampling", 1}}, 64},
    {"low-pass in as well", {{"filter_bypass", 1}, {"lowpass_filter", 3}}, 81},
    {"amplifier out", {{"preamp_bypass", 0}}, 17},
    {"filters out, amplifier in", {{"filter_bypass", 0}, {"preamp_bypass", 1}}, 64},
    {"oversampling off", {{"oversampling", 0}}, 0},
  };
  Lv2Instance instance(pc.uri);
  instance.Activate();
  instance.Run(TestSignal(pc.channels, 64, 0));
  ASSERT_EQ(instance.Latency(), 0);
  // As many channels as the plug-in has, each empty, so Run passes 0 frames.
  const std::vector<std::vector<float>> noFrames(static_cast<size_t>(pc.channels));
  // The steps build on each other: oversampling 64, then 64 + 17 = 81, then amplifier out leaves
  // 17, then filters out and amplifier in give 64, then 0.
  for (const LatencyCase& step : steps)
  {
    SCOPED_TRACE(step.what);
    for (const auto& [symbol, value] : step.settings)
      instance.SetControl(symbol, value);
    instance.Run(noFrames);
    EXPECT_EQ(instance.Latency(), step.latency);
    instance.Run(TestSignal(pc.channels, 64, 64));
    // A following run with frames must report the same latency, so the empty run did not just show
    // a value that the next block would undo.
    EXPECT_EQ(instance.Latency(), step.latency);
  }
}

// A run without frames is still a block for the plug-in: the filter pots take their block's
// glide step there. Three instances get the same change of the low-pass in an empty run; one
// of them gets a second empty run. From then on its output differs from the other two, which
// stay equal: the glide has gone one step further in it.
TEST_P(Lv2Plugin, RunWithoutFramesStepsTheGlides)
{
  const PluginCase& pc = GetParam();
  const std::vector<std::vector<float>> noFrames(static_cast<size_t>(pc.channels));
  // Three instances are given identical histories; only the extra empty run of twice sets one
  // apart.
  Lv2Instance once(pc.uri), twice(pc.uri), onceAgain(pc.uri);
  for (Lv2Instance* instance : {&once, &twice, &onceAgain})
  {
    instance->SetControl("filter_bypass", 1);
    instance->Activate();
    instance->Run(TestSignal(pc.channels, 64, 0));
    instance->SetControl("lowpass_filter", 1);
    instance->Run(noFrames);
  }
  twice.Run(noFrames);
  const auto out = once.Run(TestSignal(pc.channels, 64, 64));
  // Compares all channels at once: any differing sample in any channel makes the outputs unequal.
  EXPECT_NE(twice.Run(TestSignal(pc.channels, 64, 64)), out);
  EXPECT_EQ(onceAgain.Run(TestSignal(pc.channels, 64, 64)), out);
}

// A control port holding NaN changes nothing: the saved state stays byte for byte, whether the
// runs that see it have frames or none. Infinities land on the range's ends, as out-of-range
// values do.
TEST_P(Lv2Plugin, NaNOnAControlPortChangesNothingAndInfinitiesLandOnTheEnds)
{
  const PluginCase& pc = GetParam();
  const std::map<std::string, float> start = {{"gain", 7},          {"output", -3.5f}, {"highpass_filter", 2},
                                              {"lowpass_filter", 1}, {"filter_bypass", 1}, {"preamp_bypass", 1},
                                              {"mic_pre", 1},        {"phase", 1},         {"oversampling", 1}};
  const std::vector<std::vector<float>> noFrames(static_cast<size_t>(pc.channels));
  // The outer loop runs every parameter first with 64-frame runs, then again with empty runs. A
  // fresh instance is used for each, so one parameter's NaN or infinity never carries over to the
  // next.
  for (int frames : {64, 0})
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      const corvale::ParamRow& row = corvale::kParams[i];
      SCOPED_TRACE(std::string(row.symbol) + (frames == 0 ? ", runs without frames" : ""));
      Lv2Instance instance(pc.uri);
      for (const auto& [symbol, value] : start)
        instance.SetControl(symbol, value);
      instance.Activate();
      instance.Run(TestSignal(pc.channels, 64, 0));
      // The state after the start values and one block is the baseline that a NaN must leave byte
      // for byte.
      const std::string saved = instance.SaveState().at(kChunkKey);
      const auto run = [&] { instance.Run(frames == 0 ? noFrames : TestSignal(pc.channels, frames, 64)); };

      instance.SetControl(row.symbol, std::numeric_limits<float>::quiet_NaN());
      run();
      EXPECT_EQ(instance.SaveState().at(kChunkKey), saved);
      instance.SetControl(row.symbol, std::numeric_limits<float>::infinity());
      run();
      // Positive infinity must land on the row's maximum and negative infinity on its minimum,
      // exactly as doubles.
      EXPECT_EQ(ChunkValues(instance.SaveState().at(kChunkKey)).at(static_cast<size_t>(i)), row.max);
      instance.SetControl(row.symbol, -std::numeric_limits<float>::infinity());
      run();
      EXPECT_EQ(ChunkValues(instance.SaveState().at(kChunkKey)).at(static_cast<size_t>(i)), row.min);
    }
}

// Control ports fuzzed with anything a float holds (in range, far out of it, NaN, both
// infinities, subnormals) over runs of random length, empty ones included: no saved chunk
// ever holds a NaN or a value out of its range; and values set afterwards are saved as set.
TEST_P(Lv2Plugin, SavedChunkNeverHoldsNaNAfterControlFuzz)
{
  const PluginCase& pc = GetParam();
  // A fixed seed per case keeps each failure reproducible; the mono and stereo cases use different
  // sequences.
  std::mt19937 random(pc.channels == 1 ? 5u : 6u);
  Lv2Instance instance(pc.uri);
  const std::vector<lv2host::ControlPort>& ports = instance.Controls();
  // Draws from every control input the instance lists, whatever their count.
  std::uniform_int_distribution<size_t> port(0, ports.size() - 1);
  // Kinds 0 to 5: NaN, both infinities, up to ±1e6, a subnormal, and, for kind 5 (the default
  // branch), a value inside the port's own range.
  std::uniform_int_distribution<int> kind(0, 5), frames(0, 64);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  instance.Activate();
  for (int round = 0; round < 400; ++round)
  {
    for (int n = 0; n < 6; ++n)
    {
      const lv2host::ControlPort& control = ports[port(random)];
      float value = 0.0f;
      switch (kind(random))
      {
        case 0: value = std::numeric_limits<float>::quiet_NaN(); break;
        case 1: value = std::numeric_limits<float>::infinity(); break;
        case 2: value = -std::numeric_limits<float>::infinity(); break;
        case 3: value = (unit(random) - 0.5f) * 2e6f; break;
        case 4: value = (unit(random) - 0.5f) * 1e-40f; break; // subnormal
        default: value = control.minimum + (control.maximum - control.minimum) * unit(random); break;
      }
      instance.SetControl(control.symbol, value);
    }
    // From 0 to 64 frames; a length of 0 runs the plug-in with empty channels.
    const int length = frames(random);
    instance.Run(length == 0 ? std::vector<std::vector<float>>(static_cast<size_t>(pc.channels))
                             : TestSignal(pc.channels, length, round));
    const std::vector<double> values = ChunkValues(instance.SaveState().at(kChunkKey));
    // Nine values means the chunk still has its full 84 bytes.
    ASSERT_EQ(values.size(), static_cast<size_t>(corvale::kNumParams));
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      const corvale::ParamRow& row = corvale::kParams[i];
      // Written as a range check that a NaN fails as well, since every comparison with NaN is
      // false.
      ASSERT_TRUE(values[static_cast<size_t>(i)] >= row.min && values[static_cast<size_t>(i)] <= row.max)
        << row.symbol << " holds " << values[static_cast<size_t>(i)] << " after round " << round;
    }
  }
  // After the fuzz, plain in-range values must be saved exactly as set, so no earlier value is
  // left stuck; each of them, such as 2.5, is exact as a float.
  const std::vector<double> last = {5, 2.5, 3, 2, 1, 0, 1, 1, 0};
  for (int i = 0; i < corvale::kNumParams; ++i)
    instance.SetControl(corvale::kParams[i].symbol, static_cast<float>(last[static_cast<size_t>(i)]));
  instance.Run(TestSignal(pc.channels, 16, 0));
  EXPECT_EQ(ChunkValues(instance.SaveState().at(kChunkKey)), last);
}

// Settings given before activation hold from the first sample, exactly as the binding
// processes them when a host sets them before initialising (the renderer's path).
TEST_P(Lv2Plugin, RendersTheSameBitsAsTheBinding)
{
  const PluginCase& pc = GetParam();
  const std::vector<double> values = {8, -6.5, 2, 3, 1, 1, 1, 1, 1};
  constexpr int kBlock = 256;
  constexpr int kBlocks = 6;

  Lv2Instance instance(pc.uri);
  // All nine are set before Activate; this is the path that the reference reproduces below.
  for (int i = 0; i < corvale::kNumParams; ++i)
    instance.SetControl(corvale::kParams[i].symbol, static_cast<float>(values[static_cast<size_t>(i)]));
  instance.Activate();

  TestHost host(48000.0f);
  Corvale reference{iplug::InstanceInfo{}};
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    // The reference gets the same values, each announced as a host change, before it is connected
    // and initialised, in the same order a host uses before initialising.
    reference.GetParam(i)->Set(values[static_cast<size_t>(i)]);
    reference.OnParamChange(i, iplug::kHost);
  }
  reference.ConnectHost(&host, nullptr);
  reference.SetChannelLayout(pc.channels, pc.channels);
  reference.SetBlockSize(Lv2Instance::kMaxBlock);
  reference.EffectInit();

  for (int b = 0; b < kBlocks; ++b)
  {
    const auto in = TestSignal(pc.channels, kBlock, b * kBlock);
    const auto out = instance.Run(in);
    std::vector<std::vector<float>> expected(in.size(), std::vector<float>(kBlock));
    // The reference takes two pointer slots; for mono the second is null.
    const float* inputs[2] = {in[0].data(), in.size() > 1 ? in[1].data() : nullptr};
    float* outputs[2] = {expected[0].data(), in.size() > 1 ? expected[1].data() : nullptr};
    reference.RenderAudio(inputs, outputs, kBlock);
    for (size_t c = 0; c < in.size(); ++c)
      ASSERT_EQ(std::memcmp(out[c].data(), expected[c].data(), sizeof(float) * kBlock), 0)
        << "block " << b << " channel " << c;
  }
  // With oversampling on and the low-pass section in, the expected latency is 64 + 17 = 81.
  EXPECT_EQ(instance.Latency(), 81);
}

TEST_P(Lv2Plugin, PresetsSetTheirValues)
{
  const PluginCase& pc = GetParam();
  for (int k = 0; k < corvale::kNumPresets; ++k)
  {
    const corvale::Preset& preset = corvale::kPresets[k];
    SCOPED_TRACE(preset.name);
    Lv2Instance instance(pc.uri);
    char uri[128];
    // Preset URIs are the plug-in URI, "#preset" and the one-based index in three digits: k = 0
    // gives "…#preset001".
    std::snprintf(uri, sizeof uri, "%s#preset%03d", pc.uri, k + 1);
    // Stops this preset's check if loading throws rather than reading a state it did not set.
    ASSERT_NO_THROW(instance.LoadPreset(uri));
    instance.Activate();
    instance.Run(TestSignal(pc.channels, 32, 0));
    const std::vector<double> values = ChunkValues(instance.SaveState().at(kChunkKey));
    // All nine saved values must equal the preset's table in order.
    EXPECT_EQ(values, std::vector<double>(std::begin(preset.values), std::end(preset.values)));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Lv2Plugin, ::testing::ValuesIn(kPluginCases),
                         [](const ::testing::TestParamInfo<PluginCase>& info) {
                           // The stereo case is reported as Stereo, every other as Mono, in the
                           // test names.
                           return info.param.channels == 2 ? std::string("Stereo") : std::string("Mono");
                         });

// The restore rules on data a host hands back: whatever is whole is restored, constrained;
// what is missing keeps its value; what follows the 84 bytes is ignored.
struct RestoreCase
{
  // A label, the hex handed back by the host, and the nine values that must be saved afterwards.
  const char* what;
  std::string hex;
  std::vector<double> expected;
};

TEST(Lv2StateRestore, AppliesTheRestoreRulesToShortLongAndOutOfRangeData)
{
  // Restored first in every case, so values that a damaged chunk leaves untouched show as these
  // and not as defaults.
  const std::vector<double> before = {9, -6.0, 1, 1, 1, 1, 0, 0, 0};
  const std::vector<double> whole = {2, 3.25, 4, 2, 0, 0, 1, 1, 1};
  const std::string wholeHex = ChunkHex(575, 333, 1.0f, whole);
  // The cuts are in hex digits, two per byte. Cutting at 20 digits leaves 10 bytes, less than the
  // head, so nothing is restored. Cutting at 48 digits leaves 24 bytes: the head, gain and half
  // the output, so gain becomes 2 and output stays -6.0. A stray "zz" after byte 20 and a 41st
  // unpaired digit stop at the same place. The out-of-range row clamps and rounds: 30 becomes 24,
  // 2.6 becomes 3, and -3 becomes 0.
  const RestoreCase cases[] = {
    {"whole chunk", wholeHex, whole},
    {"editor part cut short", wholeHex.substr(0, 20), before},
    {"cut inside the output value", wholeHex.substr(0, 2 * 24), {2, -6.0, 1, 1, 1, 1, 0, 0, 0}},
    {"trailing bytes ignored", wholeHex + "00112233445566778899aabbccddeeff", whole},
    {"out of range and between steps", ChunkHex(0, 0, 0.0f, {-1, 30, 2.6, 7, 0.4, 0.6, 2, -3, 1}),
     {0, 24, 3, 4, 0, 1, 1, 0, 1}},
    {"decoding stops at a character that is not hex", wholeHex.substr(0, 2 * 20) + "zz" + wholeHex.substr(42),
     {2, -6.0, 1, 1, 1, 1, 0, 0, 0}},
    {"unpaired last digit dropped", wholeHex.substr(0, 2 * 20 + 1), {2, -6.0, 1, 1, 1, 1, 0, 0, 0}},
    {"empty", "", before},
  };
  for (const RestoreCase& rc : cases)
  {
    SCOPED_TRACE(rc.what);
    // A fresh instance for each case, so no case sees another's state.
    Lv2Instance instance("urn:veltmark:corvale");
    instance.RestoreState({{kChunkKey, ChunkHex(0, 0, 0.0f, before)}});
    instance.RestoreState({{kChunkKey, rc.hex}});
    EXPECT_EQ(ChunkValues(instance.SaveState().at(kChunkKey)), rc.expected);
  }
}

TEST(Lv2StateRestore, EditorSizeFromTheEditorOrARestoreHeadsTheNextChunk)
{
  Lv2Instance instance("urn:veltmark:corvale");
  // The first 24 hex digits, that is the chunk's 12-byte head.
  const auto head = [&] { return instance.SaveState().at(kChunkKey).substr(0, 24); };
  // With no size recorded, all head fields are zero.
  EXPECT_EQ(head(), std::string(24, '0')) << "no size recorded";
  instance.RestoreState({{kEditorKey, "575 333 2"}});
  EXPECT_EQ(head(), ChunkHex(575, 333, 2.0f, {}));
  instance.RestoreState({{kEditorKey, "not a size"}});
  EXPECT_EQ(head(), ChunkHex(575, 333, 2.0f, {})) << "a malformed size changes nothing";
  // A window's size at scale 1, which the panel would fill only in part, as the panel's.
  instance.RestoreState({{kEditorKey, "1150 666 1"}});
  // 1150 x 666 is twice 575 x 333; the head records 575 x 333 and keeps scale 1.
  EXPECT_EQ(head(), ChunkHex(575, 333, 1.0f, {}));
  // This chunk carries a whole head equal to the current one and a single value after it; the head
  // saved next stays as it was.
  instance.RestoreState({{kChunkKey, ChunkHex(575, 333, 1.0f, {4})}});
  EXPECT_EQ(head(), ChunkHex(575, 333, 1.0f, {}));
}

// Sessions saved by earlier builds (tests/fixtures/state): the Linux plug-ins restore them and
// save back the same bytes, as the module does.
TEST(Lv2StateRestore, StatesSavedByEarlierBuildsSaveBackUnchanged)
{
  // Reads a fixture whole, in binary. A file that fails to open is reported, and the test goes on
  // with an empty string.
  const auto read = [](const std::string& name) {
    std::ifstream in(std::string(CORVALE_STATE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const auto hex = [](const std::string& bytes) {
    return corvale::BytesToHex(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  };
  // An editor size stored as a window's (862 x 499 at scale 1.5) comes back as the panel's
  // 575 x 333 at that scale, which is the window it meant; the values as stored.
  const auto panelHead = [](const std::string& chunkHex) { return ChunkHex(575, 333, 1.5f, {}) + chunkHex.substr(24); };
  // As the session keeps it, and the chunk it must save back.
  const std::pair<std::string, std::string> cases[] = {
    {read("warm-vocal.hex"), hex(read("warm-vocal.bin"))},
    {hex(read("editor-enlarged.bin")), panelHead(hex(read("editor-enlarged.bin")))},
    {hex(read("extremes.bin")), hex(read("extremes.bin"))},
    {hex(read("damaged-short-50.bin")), panelHead(hex(read("damaged-short-50.saved")))},
    {hex(read("damaged-odd-values.bin")), hex(read("damaged-odd-values.saved"))},
  };
  for (const auto& [session, saved] : cases)
  {
    // A fresh instance for each session, restored and saved with nothing else in between.
    Lv2Instance instance("urn:veltmark:corvale");
    instance.RestoreState({{kChunkKey, session}});
    EXPECT_EQ(instance.SaveState().at(kChunkKey), saved) << session;
  }
}

} // namespace

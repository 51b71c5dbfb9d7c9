// The CLAP plug-ins put through the checks the community's clap-validator makes, by our own
// CLAP host: random audio in, finite and non-subnormal audio out (out of place and in place);
// a process call before activation; state restored from nothing and from garbage; and
// activation cycles across sample rates and block sizes. Text round trips and the state's
// save-load-save identity are in test_clap_plugin.cpp.

#include "ClapPlugin.h"
#include "DpfParameters.h"
#include "HostTestSupport.h"
#include "platform/StateHex.h"

#include <cmath>
#include <random>
#include <string>

using claphost::ClapPlugin;
using claphost::ParamValues;
using claphost::Planar;
using namespace hosttest;

namespace {

ParamValues Values(const Settings& settings)
{
  ParamValues values;
  for (const Setting& setting : settings)
    values.emplace_back(static_cast<clap_id>(setting.param), setting.value);
  return values;
}

// White noise in [-amplitude, amplitude], one vector per channel.
Planar Noise(std::mt19937& random, int channels, size_t frames, float amplitude)
{
  std::uniform_real_distribution<float> sample(-amplitude, amplitude);
  Planar audio(static_cast<size_t>(channels), std::vector<float>(frames));
  for (std::vector<float>& channel : audio)
    for (float& x : channel)
      x = sample(random);
  return audio;
}

// The first sample that is not a finite normal number or zero, named; success when none is.
::testing::AssertionResult FiniteAndNormal(const Planar& audio)
{
  for (size_t c = 0; c < audio.size(); ++c)
    for (size_t i = 0; i < audio[c].size(); ++i)
    {
      const int kind = std::fpclassify(audio[c][i]);
      if (kind != FP_NORMAL && kind != FP_ZERO)
        return ::testing::AssertionFailure() << "channel " << c << " sample " << i << " is " << audio[c][i]
                                             << (kind == FP_SUBNORMAL ? " (subnormal)" : "");
    }
  return ::testing::AssertionSuccess();
}

class ClapConformance : public ::testing::TestWithParam<int>
{
protected:
  ClapConformance() : mFiles(Plugin(GetParam())) {}
  int Channels() const { return GetParam(); }

  PluginFiles mFiles;
  std::mt19937 mRandom{20261217};
};

struct AudioCase
{
  const char* name;
  Settings settings;
  double rate;
  float amplitude;
};

// Blocks of 512, as the validator sends them, then a second of silence: the tails of the
// filters and the saturation stage's memory must decay to zero, never through subnormals.
TEST_P(ClapConformance, RandomAudioGivesFiniteNormalOutput)
{
  const AudioCase cases[] = {
    {"defaults at full scale", {}, 48000.0, 1.0f},
    {"worst case at full scale", WorstCase(), 48000.0, 1.0f},
    {"worst case 18 dB over full scale", WorstCase(), 44100.0, 8.0f},
    {"worst case, quiet", WorstCase(), 96000.0, 1e-6f},
    {"everything in, gain and output at the top",
     {{corvale::kGain, 12}, {corvale::kOutput, 24}, {corvale::kHpf, 4}, {corvale::kLpf, 4}, {corvale::kFilterBypass, 1},
      {corvale::kMicPre, 1}, {corvale::kPhase, 1}, {corvale::kOversampling, 1}},
     192000.0, 1.0f},
    {"amplifier and filters out", {{corvale::kPreampBypass, 0}}, 22050.0, 1.0f},
  };
  constexpr size_t kBlock = 512;
  for (const AudioCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
    plugin.Flush(Values(c.settings));
    plugin.Activate(c.rate, kBlock);
    for (int block = 0; block < 40; ++block)
      ASSERT_TRUE(FiniteAndNormal(plugin.Process(Noise(mRandom, Channels(), kBlock, c.amplitude)))) << "block " << block;
    const Planar silence(static_cast<size_t>(Channels()), std::vector<float>(kBlock));
    for (int block = 0; block < static_cast<int>(c.rate) / static_cast<int>(kBlock); ++block)
      ASSERT_TRUE(FiniteAndNormal(plugin.Process(silence))) << "silent block " << block;
  }
}

// In place (the output buffers are the input buffers), as hosts may process when a port pair
// allows it: the same bits as out of place.
TEST_P(ClapConformance, InPlaceGivesTheSameBitsAsOutOfPlace)
{
  constexpr uint32_t kBlock = 256;
  ClapPlugin outOfPlace(mFiles.clapFile, mFiles.clapId), inPlace(mFiles.clapFile, mFiles.clapId);
  for (ClapPlugin* plugin : {&outOfPlace, &inPlace})
  {
    plugin->Flush(Values(WorstCase()));
    plugin->Activate(48000.0, kBlock);
  }
  for (int block = 0; block < 20; ++block)
  {
    Planar audio = Noise(mRandom, Channels(), kBlock, 1.0f);
    const Planar expected = outOfPlace.Process(audio);
    std::vector<float*> channels;
    for (std::vector<float>& channel : audio)
      channels.push_back(channel.data());
    inPlace.Process(channels.data(), channels.data(), kBlock);
    ASSERT_EQ(audio, expected) << "block " << block;
  }
}

// CLAP allows process only between activate and deactivate, after start_processing; a host
// that calls it earlier breaks that contract. DPF does not refuse the call: it activates the
// plug-in itself at its defaults (44.1 kHz, 1024 frames), and the host's own activation later
// finds it active (DPF prints an assertion and keeps it so, taking the host's rate and block
// size). It does no harm: the early output is finite, and after the host's activation the
// plug-in renders finite audio with the settings' latency, as a fresh instance does.
TEST_P(ClapConformance, ProcessBeforeActivationDoesNoHarm)
{
  struct EarlyCase
  {
    const char* name;
    double rate; // of the proper activation afterwards
    uint32_t earlyFrames;
  };
  const EarlyCase cases[] = {
    {"then 48 kHz", 48000.0, 512},
    {"then DPF's own default rate", 44100.0, 512},
    {"a block of DPF's default length, then 96 kHz", 96000.0, 1024},
  };
  constexpr uint32_t kBlock = 512;
  for (const EarlyCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClapPlugin early(mFiles.clapFile, mFiles.clapId);
    early.Flush(Values(WorstCase()));

    Planar in = Noise(mRandom, Channels(), c.earlyFrames, 1.0f);
    Planar out(static_cast<size_t>(Channels()), std::vector<float>(c.earlyFrames));
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    for (size_t ch = 0; ch < in.size(); ++ch)
    {
      inputs.push_back(in[ch].data());
      outputs.push_back(out[ch].data());
    }
    const clap_process_status status = early.ProcessUnchecked(inputs.data(), outputs.data(), c.earlyFrames);
    if (status != CLAP_PROCESS_ERROR)
    {
      EXPECT_TRUE(FiniteAndNormal(out));
    }

    early.Activate(c.rate, kBlock);
    for (int block = 0; block < 8; ++block)
      ASSERT_TRUE(FiniteAndNormal(early.Process(Noise(mRandom, Channels(), kBlock, 1.0f)))) << "block " << block;
    early.HandleRequests();
    EXPECT_EQ(early.Latency(), 81u);
  }
}

// Events a plug-in must not take for its own parameter values, as clap-validator sends them:
// a parameter value in another event space (whose types mean something else), and values
// for ids the plug-in never listed. Sent in blocks and through the flush, they change no value
// and no saved byte, and the plug-in goes on rendering.
TEST_P(ClapConformance, EventsNotForItsParametersChangeNothing)
{
  const auto otherSpace = [](clap_id id, double value) {
    clap_event_param_value_t event = claphost::ParamEvent(id, value);
    event.header.space_id = static_cast<uint16_t>(CLAP_CORE_EVENT_SPACE_ID + 1);
    return event;
  };
  const claphost::ParamEvents cases[] = {
    {otherSpace(corvale::kGain, 12), otherSpace(corvale::kOutput, -24), otherSpace(corvale::kOversampling, 1)},
    {claphost::ParamEvent(corvale::kDpfParamCount, 1), claphost::ParamEvent(1000, 5),
     claphost::ParamEvent(0x7fffffff, 1), claphost::ParamEvent(CLAP_INVALID_ID, 1)},
  };
  for (const claphost::ParamEvents& events : cases)
    for (bool flush : {false, true})
    {
      SCOPED_TRACE(flush ? "flushed" : "in a block");
      ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
      plugin.Activate(48000.0, 64);
      plugin.Process(Noise(mRandom, Channels(), 64, 1.0f));
      const std::vector<uint8_t> saved = plugin.SaveState();
      if (flush)
      {
        plugin.Deactivate();
        plugin.FlushEvents(events);
        plugin.Activate(48000.0, 64);
      }
      else
        plugin.ProcessEvents(Noise(mRandom, Channels(), 64, 1.0f), events);
      EXPECT_EQ(plugin.SaveState(), saved);
      for (int i = 0; i < corvale::kDpfParamCount; ++i)
        EXPECT_EQ(plugin.Value(static_cast<clap_id>(i)), i < corvale::kNumParams ? corvale::kParams[i].defaultValue : 0.0);
      EXPECT_TRUE(FiniteAndNormal(plugin.Process(Noise(mRandom, Channels(), 64, 1.0f))));
    }
}

struct GarbageCase
{
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
  return {text.begin(), text.end()};
}

// A DPF state stream holding one key and value.
std::vector<uint8_t> Stream(const std::string& key, const std::string& value)
{
  std::string text = std::string("__dpf_state_begin__") + '\0' + key + '\0' + value + '\0' + "__dpf_state_end__" + '\0';
  return Bytes(text + '\xfe');
}

// Whatever a host hands the state load, the plug-in keeps working: no crash, finite output,
// every value finite and in range, and a state that saves, loads and saves again unchanged.
TEST_P(ClapConformance, EmptyAndGarbageStateRestoreSafely)
{
  std::vector<uint8_t> noise(3000);
  for (uint8_t& byte : noise)
    byte = static_cast<uint8_t>(mRandom());
  ClapPlugin worst(mFiles.clapFile, mFiles.clapId);
  worst.Flush(Values(WorstCase()));
  const std::vector<uint8_t> valid = worst.SaveState();
  const std::string validHex = StreamValue(valid, corvale::kChunkStateKey);

  const GarbageCase cases[] = {
    {"empty", {}},
    {"one terminator", {0xfe}},
    {"one NUL", {0}},
    {"random bytes", noise},
    {"random bytes without terminator or NUL", [&] {
       std::vector<uint8_t> bytes = noise;
       for (uint8_t& byte : bytes)
         byte = byte == 0 || byte == 0xfe ? 'x' : byte;
       return bytes;
     }()},
    {"a saved state cut in half", std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2))},
    {"a saved state with garbage after it", [&] {
       std::vector<uint8_t> bytes = valid;
       bytes.insert(bytes.end(), noise.begin(), noise.begin() + 100);
       return bytes;
     }()},
    {"a chunk that is not hex", Stream(corvale::kChunkStateKey, "not hex at all")},
    {"a chunk of 10 bytes", Stream(corvale::kChunkStateKey, validHex.substr(0, 20))},
    {"a chunk of 84 bytes of 0xff (NaN values)", Stream(corvale::kChunkStateKey, std::string(168, 'f'))},
    {"a chunk twice as long", Stream(corvale::kChunkStateKey, validHex + validHex)},
    {"an editor size that is not one", Stream(corvale::kEditorStateKey, "-5 x nan")},
    {"parameters that are not numbers", Bytes(std::string("__dpf_parameters_begin__") + '\0' + "gain" + '\0' + "nan" + '\0' +
                                              "output" + '\0' + "inf" + '\0' + "__dpf_parameters_end__" + '\0' + '\xfe')},
  };
  constexpr uint32_t kBlock = 256;
  for (const GarbageCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClapPlugin plugin(mFiles.clapFile, mFiles.clapId);
    plugin.LoadState(c.bytes); // accepted or refused: either is fine, a crash is not
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      const double value = plugin.Value(static_cast<clap_id>(i));
      EXPECT_TRUE(value >= corvale::kParams[i].min && value <= corvale::kParams[i].max)
        << corvale::kParams[i].name << " " << value;
    }
    const std::vector<uint8_t> saved = plugin.SaveState();
    const corvale::StateChunkContents chunk = ClapChunk(saved);
    EXPECT_EQ(chunk.valuesPresent, corvale::kNumParams);
    for (int i = 0; i < corvale::kNumParams; ++i)
      EXPECT_TRUE(std::isfinite(chunk.values[i])) << corvale::kParams[i].name;

    ClapPlugin again(mFiles.clapFile, mFiles.clapId);
    ASSERT_TRUE(again.LoadState(saved));
    EXPECT_EQ(again.SaveState(), saved);

    plugin.Activate(48000.0, kBlock);
    for (int block = 0; block < 10; ++block)
      ASSERT_TRUE(FiniteAndNormal(plugin.Process(Noise(mRandom, Channels(), kBlock, 1.0f))));
  }
}

struct Activation
{
  double rate;
  uint32_t maxBlock;
};

// One instance deactivated and activated again at other rates and block sizes, as a host
// does when the user changes its audio settings: each activation is a new stream and renders
// the same bits as a fresh instance activated the same way (no filter history from the last
// stream rings through the new rate's coefficients), finite and normal, and reports the
// settings' latency. The host's bypass is on over each change: it ends every stream and starts
// the next, so the pass-through's delay line too must start empty (the fresh instance's hands
// out silence for the first 81 frames) instead of handing out the end of the last stream.
TEST_P(ClapConformance, SurvivesActivationCyclesAtChangingRatesAndBlockSizes)
{
  const Activation cycles[] = {
    {44100.0, 512}, {96000.0, 64}, {22050.0, 4096}, {192000.0, 1},   {48000.0, 8192},
    {384000.0, 333}, {32000.0, 17}, {88200.0, 1024}, {48000.0, 512}, {176400.0, 2048},
  };
  const ParamValues bypassOn = {{corvale::kHostBypassIndex, 1.0}};
  const ParamValues bypassOff = {{corvale::kHostBypassIndex, 0.0}};
  ParamValues startValues = Values(WorstCase());
  startValues.push_back(bypassOn.front());
  ClapPlugin cycled(mFiles.clapFile, mFiles.clapId);
  cycled.Flush(startValues);
  for (const Activation& activation : cycles)
  {
    SCOPED_TRACE(std::to_string(activation.rate) + " Hz, blocks up to " + std::to_string(activation.maxBlock));
    ClapPlugin fresh(mFiles.clapFile, mFiles.clapId);
    fresh.Flush(startValues);
    cycled.Activate(activation.rate, activation.maxBlock);
    fresh.Activate(activation.rate, activation.maxBlock);
    // About 50 ms of audio in blocks of the maximum, at least four blocks: the first bypassed,
    // the last bypassed again.
    const int blocks = std::max(4, static_cast<int>(activation.rate * 0.05 / activation.maxBlock));
    for (int block = 0; block < blocks; ++block)
    {
      const Planar in = Noise(mRandom, Channels(), activation.maxBlock, 1.0f);
      const ParamValues& changes = block == 1 ? bypassOff : block == blocks - 1 ? bypassOn : ParamValues{};
      const Planar out = cycled.Process(in, changes);
      ASSERT_TRUE(FiniteAndNormal(out)) << "block " << block;
      ASSERT_EQ(out, fresh.Process(in, changes)) << "block " << block;
    }
    cycled.HandleRequests();
    EXPECT_EQ(cycled.Latency(), 81u);
    cycled.Deactivate();
  }
}

// CLAP's reset clears the processing state: a host calls it after a seek or before a bounce,
// and the next block must not carry what came before. After noise, with a glide under way or
// the host's bypass holding its delayed input, a reset leaves the instance rendering what a
// fresh one activated at the final settings renders, to the bit; without it the tail shows.
TEST_P(ClapConformance, ResetClearsTheTailAndFinishesTheGlides)
{
  struct ResetCase
  {
    const char* name;
    Settings before;
    Settings changed; // in an empty call just before the reset: no sample of its glide has run
    bool hostBypass;
  };
  const ResetCase cases[] = {
    {"worst case", WorstCase(), {}, false},
    {"output gliding from -24 to +24 dB", {{corvale::kOutput, -24}}, {{corvale::kOutput, 24}}, false},
    {"gain gliding with oversampling", {{corvale::kGain, 0}, {corvale::kOversampling, 1}}, {{corvale::kGain, 12}}, false},
    {"host bypass holding the low-pass delay", {{corvale::kLpf, 2}, {corvale::kFilterBypass, 1}}, {}, true},
  };
  constexpr uint32_t kBlock = 256;
  for (const ResetCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ParamValues before = Values(c.before);
    if (c.hostBypass)
      before.emplace_back(static_cast<clap_id>(corvale::kHostBypassIndex), 1.0);
    ParamValues final = before;
    for (const auto& change : Values(c.changed))
      final.push_back(change);
    ClapPlugin reset(mFiles.clapFile, mFiles.clapId), kept(mFiles.clapFile, mFiles.clapId),
      fresh(mFiles.clapFile, mFiles.clapId);
    for (ClapPlugin* plugin : {&reset, &kept})
    {
      plugin->Flush(before);
      plugin->Activate(48000.0, kBlock);
    }
    fresh.Flush(final);
    fresh.Activate(48000.0, kBlock);
    for (int block = 0; block < 4; ++block)
    {
      const Planar noise = Noise(mRandom, Channels(), kBlock, 1.0f);
      reset.Process(noise);
      kept.Process(noise);
    }
    const Planar none(static_cast<size_t>(Channels()));
    reset.Process(none, Values(c.changed));
    kept.Process(none, Values(c.changed));
    reset.Reset();

    const Planar next = Noise(mRandom, Channels(), kBlock, 0.5f);
    const Planar expected = fresh.Process(next);
    EXPECT_EQ(reset.Process(next), expected);
    EXPECT_NE(kept.Process(next), expected) << "no tail to clear: the case shows nothing";
  }
}

// CLAP lets a host activate with a maximum block of a single frame (a sample-accurate
// modulation host does). The plug-in takes it without complaint and renders, frame by frame,
// the bits one long block renders.
TEST_P(ClapConformance, MaximumBlockOfOneFrameIsAccepted)
{
  constexpr uint32_t kFrames = 300;
  const Planar in = Noise(mRandom, Channels(), kFrames, 1.0f);
  ClapPlugin single(mFiles.clapFile, mFiles.clapId), whole(mFiles.clapFile, mFiles.clapId);
  single.Flush(Values(WorstCase()));
  whole.Flush(Values(WorstCase()));
  ::testing::internal::CaptureStderr();
  single.Activate(48000.0, 1);
  Planar out(in.size());
  for (uint32_t i = 0; i < kFrames; ++i)
  {
    Planar frame;
    for (const std::vector<float>& channel : in)
      frame.push_back({channel[i]});
    const Planar rendered = single.Process(frame);
    for (size_t ch = 0; ch < out.size(); ++ch)
      out[ch].push_back(rendered[ch][0]);
  }
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(complaints, "");
  whole.Activate(48000.0, kFrames);
  EXPECT_EQ(out, whole.Process(in));
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapConformance, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });

} // namespace

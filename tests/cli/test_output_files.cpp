// What the output file is: the format its name chooses, a word for every sample an integer
// format clipped, and the input's metadata (a Broadcast-WAV take's time reference, cue points,
// loops, text) carried over where the format has room for it.

#include "CliHarness.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

constexpr int kFrames = 3000;

Channels Stereo()
{
  return {TestSignal(kFrames, 0.01, 0.5, 11), TestSignal(kFrames, 0.013, 0.5, 12)};
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1)
  {
    end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

} // namespace

struct NameCase
{
  const char* name;
  int inputFormat;
  const char* output;
  int expected;
};

class CliOutputName : public CliTest, public ::testing::WithParamInterface<NameCase>
{
};

// Before, every output was the input's format whatever its name: "take.flac" from a WAV was a
// WAV a FLAC reader refused.
TEST_P(CliOutputName, ChoosesTheContainerAndTheNearestSampleFormat)
{
  const NameCase& c = GetParam();
  const std::string input = (c.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? "in.flac" : "in.wav";
  WriteAudio(Path(input), c.inputFormat, 48000, Stereo());

  const RunResult run = Corvale({"render", input, c.output, "--gain", "30dB"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Audio out = ReadAudio(Path(c.output));
  EXPECT_EQ(out.info.format, c.expected) << std::hex << out.info.format;
  EXPECT_EQ(out.info.channels, 2);
  EXPECT_EQ(out.info.samplerate, 48000);
  if ((c.expected & SF_FORMAT_SUBMASK) != SF_FORMAT_MPEG_LAYER_III) // the encoder pads the start
    EXPECT_EQ(out.info.frames, kFrames);
}

INSTANTIATE_TEST_SUITE_P(
  Names, CliOutputName,
  ::testing::Values(
    NameCase{"WavFromWav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    // RF64 is WAV past 4 GB, named .wav too: it stays RF64.
    NameCase{"Rf64StaysRf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, "out.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
    NameCase{"W64", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24},
    NameCase{"Aif", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
    NameCase{"AiffInCapitals", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "OUT.AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    NameCase{"Flac", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    NameCase{"Caf", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    NameCase{"Ogg", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    NameCase{"Mp3", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    // FLAC holds no float: the deepest it has loses the least.
    NameCase{"FloatIntoFlacIs24Bit", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    NameCase{"FlacIntoWavKeeps16Bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    // WAV has no signed 8-bit: the unsigned one of the same depth.
    NameCase{"Aiff8BitIntoWav", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
    // A name of no known container, or none, keeps the input's format.
    NameCase{"UnknownExtension", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "out.take", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    NameCase{"NoExtension", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out", SF_FORMAT_WAV | SF_FORMAT_PCM_24}),
  [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

using CliOutputFile = CliTest;

// The container changes nothing in the samples: the same subtype holds the same values. (Not
// FLAC: libsndfile's 24-bit PCM writers keep the top 24 bits of a 32-bit rounding, its FLAC
// writer rounds to 24 bits, so the two may differ in the last bit.)
TEST_F(CliOutputFile, SameSampleFormatInAnotherContainerHoldsTheSameSamples)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, Stereo());
  for (const char* out : {"out.wav", "out.w64", "out.aiff", "out.caf"})
    ASSERT_EQ(Corvale({"render", "in.wav", out, "--gain", "35dB", "--mic"}).status, 0) << out;
  const Audio wav = ReadAudio(Path("out.wav"));
  for (const char* out : {"out.w64", "out.aiff", "out.caf"})
    EXPECT_EQ(ReadAudio(Path(out)).channels, wav.channels) << out;
}

// --float64 used to write a WAV under any name; it now writes the containers that hold it and
// keeps a batch's W64 and CAF inputs in theirs.
TEST_F(CliOutputFile, Float64WritesWavW64OrCafByName)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, Stereo());
  struct Case
  {
    const char* output;
    int format;
  };
  for (const Case& c : {Case{"out.wav", SF_FORMAT_WAV}, Case{"out.w64", SF_FORMAT_W64}, Case{"out.caf", SF_FORMAT_CAF},
                        Case{"out.bin", SF_FORMAT_WAV}})
  {
    const RunResult run = Corvale({"render", "in.wav", c.output, "--float64"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAudio(Path(c.output)).info.format, c.format | SF_FORMAT_DOUBLE) << c.output;
  }
  EXPECT_EQ(ReadAudio(Path("out.caf")).channels, ReadAudio(Path("out.wav")).channels);

  WriteAudio(Path("take.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_24, 48000, Stereo());
  WriteAudio(Path("take.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, Stereo());
  const RunResult batch = Corvale({"render", "--out-dir", "batch", "take.caf", "take.flac", "--float64"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(Listing("batch"), (std::vector<std::string>{"take.caf", "take.wav"}));
  EXPECT_EQ(ReadAudio(Path("batch/take.caf")).info.format, SF_FORMAT_CAF | SF_FORMAT_DOUBLE);
  EXPECT_EQ(ReadAudio(Path("batch/take.wav")).info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
}

// A 16-bit render pushed over full scale used to be cut off without a word. Now one line after
// the render gives the count and the peak the samples would have had; the exit stays 0, and a
// float output, which keeps its overs, says nothing.
TEST_F(CliOutputFile, ClippedIntegerOutputIsReportedInOneLine)
{
  std::vector<double> sine(4800);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = std::round(16384.0 * std::sin(6.283185307179586 * 100.0 / 48000.0 * static_cast<double>(i))) / 32768.0;
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, {sine});
  const Args hot = {"--preamp", "out", "--filter", "in", "--output", "12"};
  auto render = [&](Args args) {
    args.insert(args.end(), hot.begin(), hot.end());
    return Corvale(args);
  };

  // The samples as the 16-bit file was given them: the exact outputs in single precision.
  ASSERT_EQ(render({"render", "in.wav", "exact.wav", "--float64"}).status, 0);
  long long overs = 0;
  double peak = 0.0;
  const Audio exact = ReadAudio(Path("exact.wav"));
  for (double v : exact.channels[0])
  {
    const double magnitude = std::fabs(static_cast<double>(static_cast<float>(v)));
    overs += magnitude > 1.0;
    peak = std::max(peak, magnitude);
  }
  ASSERT_GT(overs, 0);
  char peakText[32];
  std::snprintf(peakText, sizeof peakText, "%+.2f dBFS", 20.0 * std::log10(peak));

  const RunResult run = render({"render", "in.wav", "out.wav", "--quiet"});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(run.err.rfind("corvale: warning: out.wav: " + std::to_string(overs) + " sample(s) clipped", 0), 0u)
    << run.err;
  EXPECT_TRUE(Contains(run.err, peakText)) << run.err << " expected " << peakText;

  // A batch names each file that clipped.
  WriteAudio(Path("quiet.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, {std::vector<double>(4800, 0.0)});
  const RunResult batch = render({"render", "--out-dir", "batch", "in.wav", "quiet.wav", "--quiet"});
  EXPECT_EQ(batch.status, 0);
  ASSERT_EQ(Lines(batch.err).size(), 1u) << batch.err;
  EXPECT_TRUE(Contains(batch.err, "batch/in.wav: " + std::to_string(overs) + " sample(s) clipped")) << batch.err;

  const RunResult floating = render({"render", "exact.wav", "float.wav"});
  EXPECT_EQ(floating.status, 0);
  EXPECT_EQ(floating.err, "");
}

namespace {

// A take as a field recorder writes it: Broadcast-WAV chunk, cue points, a loop and a title.
void WriteTake(const std::string& path, int format)
{
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  SF_BROADCAST_INFO bext{};
  std::snprintf(bext.description, sizeof bext.description, "Scene 12 take 3");
  std::snprintf(bext.originator, sizeof bext.originator, "Field recorder");
  std::snprintf(bext.origination_date, sizeof bext.origination_date, "2026-12-18");
  std::snprintf(bext.origination_time, sizeof bext.origination_time, "14:03:07");
  // 14:03:07 after midnight at 48 kHz: past 2^31 frames, so the high word counts too.
  const unsigned long long reference = (14ull * 3600 + 3 * 60 + 7) * 48000 + 1234;
  bext.time_reference_low = static_cast<uint32_t>(reference);
  bext.time_reference_high = static_cast<uint32_t>(reference >> 32);
  ASSERT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  SF_CUES cues{};
  cues.cue_count = 2;
  for (uint32_t i = 0; i < 2; ++i)
  {
    cues.cue_points[i].indx = static_cast<int32_t>(i + 1);
    cues.cue_points[i].position = 500 + 1000 * i;
    cues.cue_points[i].fcc_chunk = 0x61746164; // "data"
    cues.cue_points[i].sample_offset = 500 + 1000 * i;
  }
  ASSERT_EQ(sf_command(file, SFC_SET_CUE, &cues, sizeof cues), SF_TRUE);
  SF_INSTRUMENT instrument{};
  instrument.basenote = 60;
  instrument.velocity_hi = 127;
  instrument.key_hi = 127;
  instrument.loop_count = 1;
  instrument.loops[0] = {SF_LOOP_FORWARD, 100, 2100, 0};
  ASSERT_EQ(sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
  sf_set_string(file, SF_STR_TITLE, "Scene 12");
  const std::vector<double> samples = TestSignal(kFrames, 0.01, 0.5, 3);
  sf_write_double(file, samples.data(), kFrames);
  sf_close(file);
}

struct TakeMetadata
{
  bool hasBext = false;
  std::string description, originator;
  unsigned long long timeReference = 0;
  std::vector<std::pair<int32_t, uint32_t>> cues; // index, sample offset
  std::vector<std::pair<uint32_t, uint32_t>> loops;
  std::string title;
};

TakeMetadata ReadTake(const std::string& path)
{
  TakeMetadata take;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return take;
  }
  SF_BROADCAST_INFO bext{};
  if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE)
  {
    take.hasBext = true;
    take.description = std::string(bext.description, strnlen(bext.description, sizeof bext.description));
    take.originator = std::string(bext.originator, strnlen(bext.originator, sizeof bext.originator));
    take.timeReference = (static_cast<unsigned long long>(bext.time_reference_high) << 32) | bext.time_reference_low;
  }
  SF_CUES cues{};
  if (sf_command(file, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE)
    for (uint32_t i = 0; i < cues.cue_count; ++i)
      take.cues.emplace_back(cues.cue_points[i].indx, cues.cue_points[i].sample_offset);
  SF_INSTRUMENT instrument{};
  if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE)
    for (int i = 0; i < instrument.loop_count; ++i)
      take.loops.emplace_back(instrument.loops[i].start, instrument.loops[i].end);
  if (const char* title = sf_get_string(file, SF_STR_TITLE))
    take.title = title;
  sf_close(file);
  return take;
}

} // namespace

// A Broadcast-WAV take came out without its chunk, so it no longer spotted to its place on a
// timeline; its cue points and loops were gone too. Now all of it comes through, in the input's
// format and in 64-bit float; into a format with no room for it, one line says what was left
// behind.
TEST_F(CliOutputFile, BroadcastWavTakeKeepsItsTimeReferenceCuesAndLoops)
{
  WriteTake(Path("take.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  const TakeMetadata in = ReadTake(Path("take.wav"));
  ASSERT_TRUE(in.hasBext);
  ASSERT_EQ(in.cues.size(), 2u);
  ASSERT_EQ(in.loops.size(), 1u);

  for (const Args& extra : {Args{}, Args{"--float64"}})
  {
    Args args = {"render", "take.wav", "out.wav", "--oversampling", "--gain", "30dB"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = Corvale(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const TakeMetadata out = ReadTake(Path("out.wav"));
    EXPECT_TRUE(out.hasBext);
    EXPECT_EQ(out.timeReference, in.timeReference) << "the take would no longer spot to its place";
    EXPECT_EQ(out.description, "Scene 12 take 3");
    EXPECT_EQ(out.originator, "Field recorder");
    EXPECT_EQ(out.cues, in.cues);
    EXPECT_EQ(out.loops, in.loops);
    EXPECT_EQ(out.title, "Scene 12");
  }

  const RunResult flac = Corvale({"render", "take.wav", "out.flac"});
  EXPECT_EQ(flac.status, 0);
  ASSERT_EQ(Lines(flac.err).size(), 1u) << flac.err;
  EXPECT_TRUE(Contains(flac.err, "warning: out.flac:")) << flac.err;
  for (const char* what : {"Broadcast-WAV", "time reference", "cue points", "loops"})
    EXPECT_TRUE(Contains(flac.err, what)) << what << " missing from: " << flac.err;
  EXPECT_EQ(ReadTake(Path("out.flac")).title, "Scene 12") << "FLAC keeps text";
}

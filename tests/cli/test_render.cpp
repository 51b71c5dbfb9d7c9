// What a successful render produces: the file's shape kept, the plug-in's exact output, the
// host-side timing of settings and automation, and latency compensation.

#include "CliHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace clitest;

namespace {

constexpr int kFrames = 2000;

Channels TestChannels(int channels, int frames = kFrames)
{
  Channels result;
  for (int c = 0; c < channels; ++c)
    result.push_back(TestSignal(frames, 0.01 + 0.003 * c, 0.5, 7u + static_cast<unsigned>(c)));
  return result;
}

// Exact comparison, reporting the first differing sample rather than thousands.
::testing::AssertionResult SameSamples(const std::vector<double>& a, const std::vector<double>& b, size_t from = 0,
                                       size_t to = SIZE_MAX)
{
  to = std::min(to, std::max(a.size(), b.size()));
  if (a.size() < to || b.size() < to)
    return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
  for (size_t i = from; i < to; ++i)
    if (a[i] != b[i])
      return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

size_t PeakIndex(const std::vector<double>& x)
{
  size_t best = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(x[i]) > std::fabs(x[best]))
      best = i;
  return best;
}

using CliRender = CliTest;

} // namespace

struct FormatCase
{
  const char* name;
  const char* file;
  int format;
  int rate;
  int channels;
};

class CliFormat : public CliTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(CliFormat, OutputKeepsLengthChannelsRateAndFormat)
{
  const FormatCase& c = GetParam();
  WriteAudio(Path(c.file), c.format, c.rate, TestChannels(c.channels));
  const std::string inputBytes = ReadBytes(Path(c.file));
  const std::string output = std::string("out-") + c.file;

  const RunResult run = Corvale({"render", c.file, output, "--gain", "30dB", "--filter", "in", "--lpf", "8kHz"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const Audio out = ReadAudio(Path(output));
  EXPECT_EQ(out.info.format, c.format);
  EXPECT_EQ(out.info.samplerate, c.rate);
  EXPECT_EQ(out.info.channels, c.channels);
  EXPECT_EQ(out.info.frames, kFrames);
  EXPECT_EQ(ReadBytes(Path(c.file)), inputBytes) << "the input was modified";
}

INSTANTIATE_TEST_SUITE_P(
  Formats, CliFormat,
  ::testing::Values(FormatCase{"WavPcm16Stereo44k", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                    FormatCase{"WavPcm24Mono96k", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 1},
                    FormatCase{"WavFloatStereo192k", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000, 2},
                    FormatCase{"AiffPcm16Mono48k", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1},
                    FormatCase{"FlacPcm24Stereo48k", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2},
                    FormatCase{"OggVorbisStereo44k", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2}),
  [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// With both sections out the plug-in hands its input back minus the anti-denormal offset,
// which flips sign every sample, starting at -1e-15, and runs on across blocks.
TEST_F(CliRender, Float64FullBypassIsInputMinusAlternatingOffset)
{
  Channels in = TestChannels(2, 1000);
  std::fill(in[0].begin(), in[0].begin() + 10, 0.0); // digital silence shows the offset alone
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, in);
  const Audio input = ReadAudio(Path("in.wav"));

  const RunResult run = Corvale({"render", "in.wav", "out.wav", "--float64", "--preamp", "out", "--filter", "out",
                                 "--block", "7"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = ReadAudio(Path("out.wav"));
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  ASSERT_EQ(out.channels.size(), 2u);
  for (size_t c = 0; c < 2; ++c)
  {
    std::vector<double> expected = input.channels[c];
    for (size_t i = 0; i < expected.size(); ++i)
      expected[i] -= (i % 2 == 0) ? -1e-15 : 1e-15;
    EXPECT_TRUE(SameSamples(out.channels[c], expected)) << "channel " << c;
  }
}

// The same render made again later is the same file, byte for byte: floating-point outputs
// carry no time stamp, so a batch can be checked with checksums.
TEST_F(CliRender, RenderingAgainLaterWritesTheSameBytes)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, TestChannels(2));
  for (const char* out : {"first.wav", "second.wav"})
  {
    const RunResult run = Corvale({"render", "in.wav", out, "--float64", "--gain", "30dB"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Past the next whole second, where a time stamp would differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  }
  EXPECT_EQ(ReadBytes(Path("first.wav")), ReadBytes(Path("second.wav")));
}

// The offset vanishes in rounding, so a bypassed integer file comes back bit for bit, full
// scale included (libsndfile scales asymmetrically unless clipping is on).
TEST_F(CliRender, FullBypassOfSixteenBitFileIsBitTransparent)
{
  std::vector<double> samples = TestSignal(1000, 0.01, 0.9, 3);
  for (double& s : samples)
    s = std::round(s * 32768.0) / 32768.0;
  samples[100] = 32767.0 / 32768.0;
  samples[101] = -1.0;
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {samples});

  const RunResult run = Corvale({"render", "in.wav", "out.wav", "--preamp", "out", "--filter", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SameSamples(ReadAudio(Path("out.wav")).channels[0], ReadAudio(Path("in.wav")).channels[0]));
}

TEST_F(CliRender, IntegerOutputClipsOversInsteadOfWrapping)
{
  std::vector<double> sine(4800);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = 0.5 * std::sin(6.283185307179586 * 100.0 / 48000.0 * static_cast<double>(i));
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, {sine});
  // The trim works with the filter section in; +24 dB takes the half-scale sine far over.
  const RunResult run = Corvale({"render", "in.wav", "out.wav", "--preamp", "out", "--filter", "in", "--output", "24"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<double> out = ReadAudio(Path("out.wav")).channels[0];
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767.0 / 32768.0);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -1.0);
  double largestStep = 0.0;
  for (size_t i = 1; i < out.size(); ++i)
    largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 1]));
  EXPECT_LT(largestStep, 0.5) << "a wrapped sample jumps across the whole range";
}

TEST_F(CliRender, MonoOutputEqualsStereoLeftForTheSameLeftInput)
{
  const Channels stereo = TestChannels(2);
  WriteAudio(Path("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {stereo[0]});
  WriteAudio(Path("stereo.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, stereo);
  const std::vector<std::string> settings = {"--float64", "--gain", "40dB", "--mic", "--oversampling", "--filter", "in",
                                             "--hpf", "160Hz", "--lpf", "4kHz", "--block", "100"};
  std::vector<std::string> mono = {"render", "mono.wav", "mono-out.wav"};
  std::vector<std::string> both = {"render", "stereo.wav", "stereo-out.wav"};
  mono.insert(mono.end(), settings.begin(), settings.end());
  both.insert(both.end(), settings.begin(), settings.end());
  ASSERT_EQ(Corvale(mono).status, 0);
  ASSERT_EQ(Corvale(both).status, 0);

  const Audio monoOut = ReadAudio(Path("mono-out.wav"));
  ASSERT_EQ(monoOut.info.channels, 1);
  EXPECT_TRUE(SameSamples(monoOut.channels[0], ReadAudio(Path("stereo-out.wav")).channels[0]));
}

struct LatencyCase
{
  const char* name;
  std::vector<std::string> options;
  size_t latency;
};

class CliLatency : public CliTest, public ::testing::WithParamInterface<LatencyCase>
{
};

// A render lines up with its input as a host's bounce does, without being asked: the default
// output (once delayed by 17 to 81 frames, its last frames lost) is the raw one of
// --no-compensate-latency moved earlier by exactly the reported latency, as long as the input,
// and an impulse comes out where it went in. --compensate-latency, the default, changes nothing.
TEST_P(CliLatency, DefaultOutputIsAlignedWithTheInput)
{
  const LatencyCase& c = GetParam();
  const size_t frames = 1000, impulseAt = 300;
  std::vector<double> impulse(frames, 0.0);
  impulse[impulseAt] = 0.5;
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {impulse});

  std::vector<std::string> alignedArgs = {"render", "in.wav", "aligned.wav", "--float64"};
  alignedArgs.insert(alignedArgs.end(), c.options.begin(), c.options.end());
  std::vector<std::string> plainArgs = alignedArgs;
  plainArgs[2] = "plain.wav";
  plainArgs.push_back("--no-compensate-latency");
  std::vector<std::string> askedArgs = alignedArgs;
  askedArgs[2] = "asked.wav";
  askedArgs.push_back("--compensate-latency");
  ASSERT_EQ(Corvale(plainArgs).status, 0);
  ASSERT_EQ(Corvale(alignedArgs).status, 0);
  ASSERT_EQ(Corvale(askedArgs).status, 0);

  const std::vector<double> plain = ReadAudio(Path("plain.wav")).channels[0];
  const std::vector<double> aligned = ReadAudio(Path("aligned.wav")).channels[0];
  EXPECT_EQ(ReadBytes(Path("asked.wav")), ReadBytes(Path("aligned.wav")));
  ASSERT_EQ(aligned.size(), frames);
  const std::vector<double> shifted(plain.begin() + static_cast<long>(c.latency), plain.end());
  EXPECT_TRUE(SameSamples(aligned, shifted, 0, frames - c.latency));
  EXPECT_EQ(PeakIndex(aligned), impulseAt);
  EXPECT_EQ(PeakIndex(plain), impulseAt + c.latency);
}

INSTANTIATE_TEST_SUITE_P(
  Paths, CliLatency,
  ::testing::Values(LatencyCase{"Oversampled", {"--oversampling"}, 64},
                    LatencyCase{"Lowpass", {"--filter", "in", "--lpf", "6kHz"}, 17},
                    LatencyCase{"Both", {"--oversampling", "--filter", "in", "--lpf", "6kHz"}, 81},
                    // Blocks shorter than the latency: the dropped frames span several blocks.
                    LatencyCase{"OversampledInSmallBlocks", {"--oversampling", "--block", "16"}, 64}),
  [](const ::testing::TestParamInfo<LatencyCase>& info) { return std::string(info.param.name); });

// Settings given as options arrive before the reset; automation arrives between blocks and
// glides from there. Changes for one block apply in file order.
TEST_F(CliRender, AutomationTakesEffectAtItsBlockAndInFileOrder)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, TestChannels(2, 1024));
  WriteText(Path("at3.txt"), "# hot from block 3\n\n  3 , GAIN , 40dB   # comment after the value\r\n3,oversampling,on\n");
  WriteText(Path("undone.txt"), "3,gain,40dB\n3,gain,0dB\n");
  WriteText(Path("at0.txt"), "0,gain,40dB\n");
  auto render = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"render", "in.wav", out, "--float64", "--block", "64"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = Corvale(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadAudio(Path(out)).channels;
  };
  const Channels plain = render("plain.wav", {});
  const Channels at3 = render("at3.wav", {"--automation", "at3.txt"});
  const Channels undone = render("undone.wav", {"--automation", "undone.txt"});
  const Channels option = render("option.wav", {"--gain", "40dB"});
  const Channels at0 = render("at0.wav", {"--automation", "at0.txt"});
  for (const Channels* out : {&plain, &at3, &undone, &option, &at0})
    ASSERT_EQ(out->size(), 2u);

  for (size_t c = 0; c < 2; ++c)
  {
    EXPECT_TRUE(SameSamples(at3[c], plain[c], 0, 3 * 64)) << "blocks 0..2 must not change";
    EXPECT_FALSE(SameSamples(at3[c], plain[c], 3 * 64, 4 * 64)) << "block 3 must change";
    EXPECT_TRUE(SameSamples(undone[c], plain[c])) << "the later change for a block wins";
    EXPECT_FALSE(SameSamples(option[c], at0[c], 0, 64)) << "an option must not glide in";
  }
}

// The commands that need no input from the user: the parameter listing and the demo.

#include "CliHarness.h"

#include <cmath>
#include <sstream>

using namespace clitest;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

// The line that starts with `start`, or "".
std::string LineStartingWith(const std::string& text, const std::string& start)
{
  for (const std::string& line : Lines(text))
    if (line.rfind(start, 0) == 0)
      return line;
  return "";
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

} // namespace

using CliCommands = CliTest;

TEST_F(CliCommands, ParamsListsEveryParameterWithItsTexts)
{
  const RunResult run = Corvale({"params"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  struct Expectation
  {
    const char* option;
    std::vector<const char*> parts; // name, default, an accepted text
  };
  const std::vector<Expectation> rows = {
    {"--gain ", {"Gain", "4 (0dB)", "-20dB", "40dB"}},
    {"--output ", {"Output", "-24.0 .. 24.0 dB", "0.0 dB"}},
    {"--hpf ", {"Highpass Filter", "0 (OFF)", "360Hz"}},
    {"--lpf ", {"Lowpass Filter", "0 (OFF)", "2kHz"}},
    {"--filter ", {"Filter Bypass", "0 (out)", "in"}},
    {"--preamp ", {"Preamp Bypass", "1 (in)", "out"}},
    {"--mic ", {"Mic Pre", "0 (off)"}},
    {"--phase ", {"Phase", "0 (off)"}},
    {"--oversampling ", {"Oversampling", "0 (Oversampling Off)"}},
  };
  for (const Expectation& row : rows)
  {
    const std::string line = LineStartingWith(run.out, row.option);
    ASSERT_NE(line, "") << row.option << " missing from:\n" << run.out;
    for (const char* part : row.parts)
      EXPECT_TRUE(Contains(line, part)) << "\"" << part << "\" missing from: " << line;
  }
  // Gain read as a volume control made the presets quiet: the listing says what it is, and
  // what automating each control does.
  EXPECT_TRUE(Contains(run.out, "Gain is drive, not level")) << run.out;
  EXPECT_TRUE(Contains(run.out, "the switches (filter, preamp, mic, phase, oversampling) change at once")) << run.out;
}

// The demo renders through the same engine as `render`: every file is there, in its format,
// and the table's levels and latencies agree with the files.
TEST_F(CliCommands, DemoWritesItsFilesAndTable)
{
  const RunResult run = Corvale({"demo", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const Audio input = ReadAudio(Path("out/input.wav"));
  EXPECT_EQ(input.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(input.info.samplerate, 48000);
  EXPECT_EQ(input.info.channels, 2);
  EXPECT_NEAR(static_cast<double>(input.info.frames) / 48000.0, 6.0, 0.5);

  struct Row
  {
    const char* file;
    const char* settings;
    const char* latency;
  };
  const std::vector<Row> rows = {{"default.wav", "(defaults)", "0"},
                                 {"hot-mic-oversampled.wav", "--gain 30dB --mic --oversampling --output 1", "64"},
                                 {"filter-70Hz-6kHz.wav", "--filter in --hpf 70Hz --lpf 6kHz", "17"},
                                 {"bypass.wav", "--preamp out --filter out", "0"}};
  std::vector<std::string> expectedFiles = {"input.wav"};
  for (const Row& row : rows)
  {
    expectedFiles.push_back(row.file);
    const Audio out = ReadAudio(Path(std::string("out/") + row.file));
    EXPECT_EQ(out.info.frames, input.info.frames) << row.file << " is not latency-compensated";
    EXPECT_EQ(out.info.channels, 2);
    const std::string line = LineStartingWith(run.out, row.file);
    EXPECT_TRUE(Contains(line, row.settings)) << line;
    ASSERT_FALSE(line.empty()) << row.file;
    EXPECT_EQ(line.substr(line.find_last_not_of(' ', line.size() - 1) - std::string(row.latency).size() + 1),
              row.latency)
      << line;
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(Listing("out"), expectedFiles);

  // The hot render is hot in drive, not in level: its trim gives back the input's RMS (it came
  // out 11 dB down with --output -10).
  auto rms = [](const Channels& channels) {
    double sum = 0.0;
    for (const std::vector<double>& channel : channels)
      for (double v : channel)
        sum += v * v;
    return 10.0 * std::log10(sum / static_cast<double>(channels.size() * channels[0].size()));
  };
  EXPECT_NEAR(rms(ReadAudio(Path("out/hot-mic-oversampled.wav")).channels), rms(input.channels), 1.0);

  // Bypass hands back the input; the table shows both peaks alike.
  double peak = 0.0;
  for (const std::vector<double>& channel : input.channels)
    for (double v : channel)
      peak = std::max(peak, std::fabs(v));
  char peakText[16];
  std::snprintf(peakText, sizeof peakText, "%.1f", 20.0 * std::log10(peak));
  EXPECT_TRUE(Contains(LineStartingWith(run.out, "input.wav"), peakText)) << run.out;
  EXPECT_TRUE(Contains(LineStartingWith(run.out, "bypass.wav"), peakText)) << run.out;
}

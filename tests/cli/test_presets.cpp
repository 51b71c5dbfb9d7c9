// The factory presets on the command line: each keeps the level of program material, `render
// --preset NAME` takes any case and sets what a host's preset sets, `corvale presets` lists them.

#include "CliHarness.h"
#include "plugin/Presets.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

using namespace clitest;

namespace {

double RmsDecibels(const Channels& channels)
{
  double sum = 0.0;
  size_t n = 0;
  for (const std::vector<double>& channel : channels)
    for (double v : channel)
    {
      sum += v * v;
      ++n;
    }
  return 10.0 * std::log10(sum / static_cast<double>(n));
}

std::string Lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string LineStartingWith(const std::string& text, const std::string& start)
{
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (line.rfind(start, 0) == 0)
      return line;
  return "";
}

} // namespace

using CliPresets = CliTest;

// The trims used to lose level: Warm Vocal Mic came out 11.6 dB, Pushed Drum Bus 14.6 dB and Bass
// DI 7.6 dB below the input. Every preset now gives back the input's RMS within 1 dB, on the demo's
// program material at -18 dBFS RMS and at the level the demo plays it.
TEST_F(CliPresets, EveryPresetKeepsTheProgramLevelWithinOneDecibel)
{
  ASSERT_EQ(Corvale({"demo", "demo"}).status, 0);
  const Audio demo = ReadAudio(Path("demo/input.wav"));
  const double scale = std::pow(10.0, (-18.0 - RmsDecibels(demo.channels)) / 20.0);
  Channels program = demo.channels;
  for (std::vector<double>& channel : program)
    for (double& v : channel)
      v *= scale;
  WriteAudio(Path("program.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, program);

  std::string table = "preset                  -18 dBFS program  demo material\n";
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    SCOPED_TRACE(preset.name);
    char row[128];
    std::snprintf(row, sizeof row, "%-22s", preset.name);
    table += row;
    for (const char* input : {"program.wav", "demo/input.wav"})
    {
      const RunResult run = Corvale({"render", input, "out.wav", "--preset", preset.name});
      ASSERT_EQ(run.status, 0) << run.err;
      const double in = RmsDecibels(ReadAudio(Path(input)).channels);
      const double change = RmsDecibels(ReadAudio(Path("out.wav")).channels) - in;
      EXPECT_NEAR(change, 0.0, 1.0) << input << " at " << in << " dBFS RMS";
      std::snprintf(row, sizeof row, "  %+15.2f dB", change);
      table += row;
    }
    table += "\n";
  }
  std::printf("%s", table.c_str());
}

// A preset sets every parameter as a host's preset does, whatever the case of its name; options
// given win over its values.
TEST_F(CliPresets, PresetByNameInAnyCaseSetsItsValues)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000,
             {TestSignal(4000, 0.01, 0.5, 1), TestSignal(4000, 0.02, 0.5, 2)});
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    SCOPED_TRACE(preset.name);
    ParamValues values{};
    std::copy(std::begin(preset.values), std::end(preset.values), values.begin());
    WriteText(Path("preset.bin"), StateChunk(values));
    ASSERT_EQ(Corvale({"render", "in.wav", "state.wav", "--state", "preset.bin", "--float64"}).status, 0);
    const RunResult run = Corvale({"render", "in.wav", "named.wav", "--preset", Lower(preset.name), "--float64"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAudio(Path("named.wav")).channels, ReadAudio(Path("state.wav")).channels);
  }

  // An option over the preset: the trim at 0 dB instead of the preset's.
  const corvale::Preset& first = corvale::kPresets[1];
  ParamValues values{};
  std::copy(std::begin(first.values), std::end(first.values), values.begin());
  values[1] = 0.0;
  WriteText(Path("trimmed.bin"), StateChunk(values));
  ASSERT_EQ(Corvale({"render", "in.wav", "state.wav", "--state", "trimmed.bin", "--float64"}).status, 0);
  ASSERT_EQ(Corvale({"render", "in.wav", "named.wav", "--output", "0", "--preset", first.name, "--float64"}).status, 0);
  EXPECT_EQ(ReadAudio(Path("named.wav")).channels, ReadAudio(Path("state.wav")).channels);
}

TEST_F(CliPresets, PresetsListsEveryPresetWithItsValues)
{
  const RunResult run = Corvale({"presets"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    const std::string line = LineStartingWith(run.out, preset.name);
    ASSERT_NE(line, "") << preset.name << " missing from:\n" << run.out;
    const std::string gain = std::to_string(static_cast<int>(-20 + 5 * preset.values[0])) + "dB";
    char trim[32];
    std::snprintf(trim, sizeof trim, " %.1f dB", preset.values[1]);
    EXPECT_NE(line.find(gain), std::string::npos) << line;
    EXPECT_NE(line.find(trim), std::string::npos) << line;
  }
}

// State files: what --save-state writes, what --state restores and how options override it,
// and the `state` command's account of a chunk, complete or not.

#include "CliHarness.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>

using namespace clitest;

namespace {

using Args = std::vector<std::string>;

Args Concat(Args a, const Args& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A chunk cut short, or lengthened with junk after it as a later version might append.
std::string Resized(std::string chunk, size_t bytes)
{
  chunk.resize(bytes, '\xAB');
  return chunk;
}

// Renders of in.wav as exact doubles, so that equal settings show as equal bits.
class CliState : public CliTest
{
protected:
  void SetUp() override
  {
    CliTest::SetUp();
    WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000,
               {TestSignal(1500, 0.01, 0.5, 1), TestSignal(1500, 0.013, 0.5, 2)});
  }

  Channels Render(const std::string& out, const Args& options, RunResult* result = nullptr) const
  {
    const RunResult run = Corvale(Concat({"render", "in.wav", out, "--float64", "--block", "100", "--quiet"}, options));
    EXPECT_EQ(run.status, 0) << run.err;
    if (result)
      *result = run;
    return ReadAudio(Path(out)).channels;
  }
};

} // namespace

TEST_F(CliState, SaveStateOfTheDefaultsWritesTheDefaultChunk)
{
  const RunResult run = Corvale({"render", "in.wav", "out.wav", "--save-state", "default.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Written out byte by byte rather than with the chunk helper: this is the documented layout.
  const std::string gain4("\0\0\0\0\0\0\x10\x40", 8), one("\0\0\0\0\0\0\xF0\x3F", 8);
  EXPECT_EQ(ReadBytes(Path("default.bin")), std::string(12, '\0') + gain4 + std::string(32, '\0') + one +
                                              std::string(24, '\0'));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"default.bin", "in.wav", "out.wav"})) << "a temporary was left";
}

struct RoundTripCase
{
  const char* name;
  Args options;
};

class CliStateRoundTrip : public CliState, public ::testing::WithParamInterface<RoundTripCase>
{
};

// What --save-state writes, --state brings back: the same samples from the very first one
// (the state is in place before the reset, as options are), and the same chunk when saved again.
TEST_P(CliStateRoundTrip, RendersAsTheOptionsDid)
{
  const RoundTripCase& c = GetParam();
  const Channels direct = Render("direct.wav", Concat(c.options, {"--save-state", "saved.bin"}));
  const Channels restored = Render("restored.wav", {"--state", "saved.bin", "--save-state", "again.bin"});
  ASSERT_EQ(direct.size(), 2u);
  EXPECT_EQ(restored, direct);
  EXPECT_EQ(ReadBytes(Path("again.bin")), ReadBytes(Path("saved.bin")));
  EXPECT_NE(restored, Render("default.wav", {})) << "the case must move away from the defaults";
}

INSTANTIATE_TEST_SUITE_P(
  Settings, CliStateRoundTrip,
  ::testing::Values(RoundTripCase{"EveryParameterMoved",
                                  {"--gain", "40dB", "--output", "-7.3", "--hpf", "160Hz", "--lpf", "4kHz", "--filter",
                                   "in", "--mic", "--phase", "--oversampling"}},
                    RoundTripCase{"AmplifierOutFilterIn", {"--preamp", "out", "--filter", "in", "--lpf", "2kHz", "--output", "+0.1"}}),
  [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

struct OverrideCase
{
  const char* name;
  Args args;            // with --state state.bin somewhere among them
  Args equivalent;      // the same settings as options alone
  ParamValues expected; // what --save-state then holds
};

class CliStateOverride : public CliState, public ::testing::WithParamInterface<OverrideCase>
{
};

// Every option given wins over the state's value, before or after --state and even when it
// asks for the default; the state supplies the rest.
TEST_P(CliStateOverride, OptionsWinOverTheState)
{
  const OverrideCase& c = GetParam();
  // 40dB, -6 dB, 360Hz, filter in, mic on, oversampling on.
  WriteText(Path("state.bin"), StateChunk({12, -6.0, 4, 0, 1, 1, 1, 0, 1}));
  const Channels overridden = Render("overridden.wav", Concat(c.args, {"--save-state", "saved.bin"}));
  EXPECT_EQ(ReadBytes(Path("saved.bin")), StateChunk(c.expected));
  EXPECT_EQ(overridden, Render("equivalent.wav", c.equivalent));
}

INSTANTIATE_TEST_SUITE_P(
  Orders, CliStateOverride,
  ::testing::Values(
    OverrideCase{"OptionAfterState",
                 {"--state", "state.bin", "--gain", "10dB"},
                 {"--gain", "10dB", "--output", "-6", "--hpf", "360Hz", "--filter", "in", "--mic", "--oversampling"},
                 {6, -6.0, 4, 0, 1, 1, 1, 0, 1}},
    OverrideCase{"OptionBeforeState",
                 {"--gain", "10dB", "--phase", "--state", "state.bin"},
                 {"--gain", "10dB", "--output", "-6", "--hpf", "360Hz", "--filter", "in", "--mic", "--oversampling",
                  "--phase"},
                 {6, -6.0, 4, 0, 1, 1, 1, 1, 1}},
    OverrideCase{"OptionsAskingForDefaults",
                 {"--filter", "out", "--state", "state.bin", "--output", "0", "--no-mic", "--no-oversampling"},
                 {"--gain", "40dB", "--hpf", "360Hz"},
                 {12, 0.0, 4, 0, 0, 1, 0, 0, 0}}),
  [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

struct RestoreCase
{
  const char* name;
  std::string chunk;
  Args equivalent;                  // options that give the same settings
  std::vector<std::string> warning; // parts of the one warning line; none: no warning at all
};

class CliStateRestore : public CliState, public ::testing::WithParamInterface<RestoreCase>
{
};

// A render takes a damaged or odd chunk as a host's restore does, and says what it did not use
// as stored.
TEST_P(CliStateRestore, RendersWhatTheRestoreMakesOfIt)
{
  const RestoreCase& c = GetParam();
  WriteText(Path("state.bin"), c.chunk);
  RunResult run;
  const Channels restored = Render("restored.wav", {"--state", "state.bin"}, &run);
  EXPECT_EQ(restored, Render("equivalent.wav", c.equivalent));
  if (c.warning.empty())
    EXPECT_EQ(run.err, "");
  else
  {
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("corvale: warning: state.bin: ", 0), 0u) << run.err;
    for (const std::string& part : c.warning)
      EXPECT_NE(run.err.find(part), std::string::npos) << "\"" << part << "\" missing from: " << run.err;
  }
}

const ParamValues kMoved = {10, -3.5, 2, 1, 1, 0, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
  Chunks, CliStateRestore,
  ::testing::Values(
    RestoreCase{"Complete", StateChunk(kMoved, 575, 333, 1.0f),
                {"--gain", "30dB", "--output", "-3.5", "--hpf", "70Hz", "--lpf", "8kHz", "--filter", "in", "--preamp",
                 "out", "--mic", "--phase", "--oversampling"},
                {}},
    // Four whole values and six bytes of the fifth: the rest keep their defaults.
    RestoreCase{"Short50", Resized(StateChunk(kMoved), 50),
                {"--gain", "30dB", "--output", "-3.5", "--hpf", "70Hz", "--lpf", "8kHz"},
                {"only 50 of the 84 bytes", "Filter Bypass, Preamp Bypass, Mic Pre, Phase, Oversampling missing"}},
    RestoreCase{"Long100", Resized(StateChunk(kMoved), 100),
                {"--gain", "30dB", "--output", "-3.5", "--hpf", "70Hz", "--lpf", "8kHz", "--filter", "in", "--preamp",
                 "out", "--mic", "--phase", "--oversampling"},
                {"the 16 bytes after the 84-byte chunk are ignored"}},
    RestoreCase{"OutOfRangeBetweenStepsAndNaN",
                StateChunk({4, 30.0, 2.6, 0, 1, 1, 0, std::numeric_limits<double>::quiet_NaN(), 0}),
                {"--output", "24", "--hpf", "160Hz", "--filter", "in"},
                {"Output clamped", "Highpass Filter rounded", "Phase NaN (default kept)"}}),
  [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

// One state for many files: each renders as it would alone, and the settings are saved once.
TEST_F(CliState, BatchRendersEveryFileFromTheStateAndSavesItOnce)
{
  std::filesystem::create_directories(Path("in"));
  std::filesystem::create_directory(Path("out"));
  WriteAudio(Path("in/a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(1200, 0.01, 0.5, 3)});
  WriteAudio(Path("in/b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100,
             {TestSignal(900, 0.02, 0.5, 4), TestSignal(900, 0.03, 0.5, 5)});
  WriteText(Path("state.bin"), StateChunk({9, 2.5, 1, 2, 1, 1, 1, 0, 1}));

  const Args settings = {"--state", "state.bin", "--phase"};
  const RunResult run =
    Corvale(Concat({"render", "--out-dir", "out", "-j", "2", "in/a.wav", "in/b.flac", "--save-state", "saved.bin"}, settings));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"a.wav", "b.flac"}));
  EXPECT_EQ(ReadBytes(Path("saved.bin")), StateChunk({9, 2.5, 1, 2, 1, 1, 1, 1, 1}));

  for (const std::string name : {"a.wav", "b.flac"})
  {
    ASSERT_EQ(Corvale(Concat({"render", "in/" + name, "single-" + name}, settings)).status, 0);
    EXPECT_EQ(ReadAudio(Path("out/" + name)).channels, ReadAudio(Path("single-" + name)).channels) << name;
  }
}

namespace {

// The table's row for a parameter, split into its columns (they are two or more blanks apart).
std::vector<std::string> Row(const std::string& text, const std::string& parameter)
{
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
  {
    if (line.rfind(parameter + "  ", 0) != 0)
      continue;
    std::vector<std::string> cells;
    for (size_t at = 0; at < line.size();)
    {
      const size_t gap = line.find("  ", at);
      cells.push_back(line.substr(at, gap - at));
      at = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
    }
    return cells;
  }
  return {};
}

} // namespace

namespace {

// The hex text the Linux plug-ins keep a chunk as in a session, two digits a byte.
std::string Hex(const std::string& bytes, const char* digits = "0123456789abcdef")
{
  std::string hex;
  for (const char byte : bytes)
  {
    const auto b = static_cast<unsigned char>(byte);
    hex += digits[b >> 4];
    hex += digits[b & 0xF];
  }
  return hex;
}

// Every `width` characters a line break, as `xxd -p` and mail programs break a long value.
std::string Broken(const std::string& text, size_t width, const std::string& lineEnd)
{
  std::string broken;
  for (size_t i = 0; i < text.size(); i += width)
    broken += text.substr(i, width) + lineEnd;
  return broken;
}

struct HexCase
{
  const char* name;
  std::string text; // made from the chunk below
};

const std::string kSessionChunk = StateChunk({10, -3.5, 2, 1, 1, 1, 1, 0, 1}, 575, 333, 1.5f);

class CliHexState : public CliState, public ::testing::WithParamInterface<HexCase>
{
};

} // namespace

// A session's chunk as the plug-ins keep it (168 hex digits) once read as 168 bytes of a long
// chunk: both power switches came out off and the render was the dry input, with status 0.
// Now every way the text may be laid out restores the same chunk as its 84 bytes do: the same
// render without a warning, and the same account from `corvale state`.
TEST_P(CliHexState, RestoresAsTheBinaryChunk)
{
  const HexCase& c = GetParam();
  WriteText(Path("session.bin"), kSessionChunk);
  WriteText(Path("session.hex"), c.text);
  RunResult fromHex;
  const Channels binary = Render("binary.wav", {"--state", "session.bin"});
  const Channels hex = Render("hex.wav", {"--state", "session.hex"}, &fromHex);
  EXPECT_EQ(fromHex.err, "");
  EXPECT_TRUE(binary == hex) << "the hex text restores another chunk";
  EXPECT_FALSE(binary == ReadAudio(Path("in.wav")).channels) << "the render is the dry input";

  const RunResult describedBinary = Corvale({"state", "session.bin"});
  const RunResult describedHex = Corvale({"state", "session.hex"});
  ASSERT_EQ(describedHex.status, 0) << describedHex.err;
  std::string expected = describedBinary.out;
  expected.replace(0, std::string("session.bin").size(), "session.hex");
  EXPECT_EQ(describedHex.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
  Layouts, CliHexState,
  ::testing::Values(HexCase{"AsThePlugInsSaveIt", Hex(kSessionChunk)},
                    HexCase{"WithANewline", Hex(kSessionChunk) + "\n"},
                    HexCase{"UpperCase", Hex(kSessionChunk, "0123456789ABCDEF") + "\n"},
                    HexCase{"BrokenIntoLines", Broken(Hex(kSessionChunk), 60, "\n")},
                    HexCase{"WindowsLineEnds", Broken(Hex(kSessionChunk), 64, "\r\n")},
                    HexCase{"SpacedPairs", [] {
                              std::string spaced;
                              const std::string hex = Hex(kSessionChunk);
                              for (size_t i = 0; i < hex.size(); i += 2)
                                spaced += hex.substr(i, 2) + (i % 32 == 30 ? "\n" : " ");
                              return spaced;
                            }()}),
  [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

// --save-state keeps writing the binary form, and a chunk saved from a hex state is the same.
TEST_F(CliState, SaveStateFromAHexStateWritesTheBinaryChunk)
{
  WriteText(Path("session.hex"), Hex(kSessionChunk) + "\n");
  Render("out.wav", {"--state", "session.hex", "--save-state", "saved.bin"});
  EXPECT_EQ(ReadBytes(Path("saved.bin")), kSessionChunk);
}

struct DescribeCase
{
  const char* name;
  std::string chunk;
  std::vector<std::string> lines; // parts each of which must appear (header, editor, note)
  // {parameter, stored, shown, part of the note or ""}; an empty note means the row has none.
  std::vector<std::array<const char*, 4>> rows;
  bool noted; // a "note:" line follows the table
};

class CliStateCommand : public CliTest, public ::testing::WithParamInterface<DescribeCase>
{
};

TEST_P(CliStateCommand, DescribesTheChunkAsTheRestoreReadsIt)
{
  const DescribeCase& c = GetParam();
  WriteText(Path("state.bin"), c.chunk);
  const RunResult run = Corvale({"state", "state.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string& part : c.lines)
    EXPECT_NE(run.out.find(part), std::string::npos) << "\"" << part << "\" missing from:\n" << run.out;
  EXPECT_EQ(run.out.find("\nnote: ") != std::string::npos, c.noted) << run.out;
  for (const auto& [parameter, stored, shown, note] : c.rows)
  {
    const std::vector<std::string> cells = Row(run.out, parameter);
    ASSERT_GE(cells.size(), 3u) << parameter << " row missing from:\n" << run.out;
    EXPECT_EQ(cells[1], stored) << parameter;
    EXPECT_EQ(cells[2], shown) << parameter;
    if (*note == '\0')
      EXPECT_EQ(cells.size(), 3u) << parameter << " has an unexpected note";
    else
      EXPECT_TRUE(cells.size() == 4 && cells[3].find(note) != std::string::npos)
        << parameter << ": \"" << note << "\" expected in:\n" << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Chunks, CliStateCommand,
  ::testing::Values(
    DescribeCase{"Defaults",
                 StateChunk(kDefaultValues),
                 {"state.bin: Corvale state chunk, 84 bytes\n", "no editor size recorded"},
                 {{"Gain", "4", "0dB", ""},
                  {"Output", "0", "0.0 dB", ""},
                  {"Highpass Filter", "0", "OFF", ""},
                  {"Lowpass Filter", "0", "OFF", ""},
                  {"Filter Bypass", "0", "0 (out)", ""},
                  {"Preamp Bypass", "1", "1 (in)", ""},
                  {"Mic Pre", "0", "0 (off)", ""},
                  {"Phase", "0", "0 (off)", ""},
                  {"Oversampling", "0", "Oversampling Off", ""}},
                 false},
    DescribeCase{"OutOfRangeBetweenStepsAndNaN",
                 StateChunk({-3, 30.0, 2.6, 0, 1, 1, 0, std::numeric_limits<double>::quiet_NaN(), 1}, 575, 333, 1.5f),
                 {"editor: 575 x 333 at scale 1.5\n"},
                 {{"Gain", "-3", "-20dB", "clamped"},
                  {"Output", "30", "24.0 dB", "clamped"},
                  {"Highpass Filter", "2.6", "160Hz", "rounded"},
                  {"Filter Bypass", "1", "1 (in)", ""},
                  {"Phase", "NaN", "0 (off)", "keeps its current value"},
                  {"Oversampling", "1", "Oversampling On", ""}},
                 false},
    // Four whole values, then six bytes of Filter Bypass.
    DescribeCase{"Short50",
                 Resized(StateChunk({10, -3.5, 2, 1, 1, 0, 1, 1, 1}), 50),
                 {"50 bytes (a complete one has 84)", "note: 50 bytes", "6 bytes into Filter Bypass",
                  "it and the 4 after it keep their current values"},
                 {{"Lowpass Filter", "1", "8kHz", ""},
                  {"Filter Bypass", "-", "0 (out)", "incomplete (6 of 8 bytes"},
                  {"Preamp Bypass", "-", "1 (in)", "missing"},
                  {"Oversampling", "-", "Oversampling Off", "missing"}},
                 true},
    DescribeCase{"Long100",
                 Resized(StateChunk({10, -3.5, 2, 1, 1, 0, 1, 1, 1}), 100),
                 {"100 bytes (a complete one has 84)", "note: 100 bytes: the 16 after the 84 of the chunk are ignored"},
                 {{"Gain", "10", "30dB", ""}, {"Oversampling", "1", "Oversampling On", ""}},
                 true},
    // An editor size the panel would not fill (the corner handle changes only the scale, so
    // every size the editor saves is the panel's 575 x 333): noted with the size it opens at.
    DescribeCase{"EditorWindowSizeAtScaleOne",
                 StateChunk(kDefaultValues, 1150, 666, 1.0f),
                 {"editor: 1150 x 666 at scale 1 (not the panel's 575 x 333 at that scale, which it would not fill: "
                  "restored as 575 x 333 at scale 1)\n"},
                 {{"Gain", "4", "0dB", ""}},
                 false},
    DescribeCase{"EditorSizeBeyondEveryLimit",
                 StateChunk(kDefaultValues, 5000, 20, 7.0f),
                 {"editor: 5000 x 20 at scale 7 (not the panel's", "restored as 575 x 333 at scale 7)"},
                 {{"Gain", "4", "0dB", ""}},
                 false},
    DescribeCase{"EditorAtTheScaleLimit",
                 StateChunk(kDefaultValues, 575, 333, 2.0f),
                 {"editor: 575 x 333 at scale 2\n"},
                 {{"Gain", "4", "0dB", ""}},
                 false},
    DescribeCase{"ShorterThanTheEditorPart",
                 Resized(StateChunk(kDefaultValues, 575, 333, 1.0f), 7),
                 {"editor: incomplete (7 of its 12 bytes)", "nothing is restored"},
                 {{"Gain", "-", "0dB", "missing"}, {"Oversampling", "-", "Oversampling Off", "missing"}},
                 true}),
  [](const ::testing::TestParamInfo<DescribeCase>& info) { return std::string(info.param.name); });

// What goes wrong: every refusal is one line naming the problem, a non-zero exit, and no file
// written, replaced or left half-done; in a batch the other files still render.

#include "CliHarness.h"

#include <filesystem>
#include <unistd.h>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

bool IsOneLine(const std::string& text)
{
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

} // namespace

struct FailureCase
{
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> mentions; // all must appear in the message
};

class CliFailure : public CliTest, public ::testing::WithParamInterface<FailureCase>
{
protected:
  void SetUp() override
  {
    CliTest::SetUp();
    const std::vector<double> signal = TestSignal(500, 0.01, 0.5, 1);
    WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {signal, signal});
    WriteAudio(Path("existing.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, {signal});
    WriteAudio(Path("six.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, Channels(6, signal));
    WriteAudio(Path("low.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, {signal});
    WriteAudio(Path("ten.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 10000, {signal});
    WriteText(Path("text.wav"), "this is not audio\n");
    fs::create_directory(Path("sub"));
    fs::create_symlink("in.wav", Path("symlink.wav"));
    fs::create_hard_link(Path("in.wav"), Path("hardlink.wav"));
    fs::create_symlink("to-be.bin", Path("dangling.wav")); // leads to a file not there yet
    // Cut mid-stream: the header reads, the decoder fails once the render is under way.
    WriteAudio(Path("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, {TestSignal(48000, 0.013, 0.7, 2)});
    const std::string flac = ReadBytes(Path("whole.flac"));
    WriteText(Path("cut.flac"), flac.substr(0, flac.size() / 2));
    WriteText(Path("fields.txt"), "# two fields\n0,gain\n");
    WriteText(Path("name.txt"), "0,gain,30dB\n1,gian,30dB\n");
    WriteText(Path("value.txt"), "\n\n0,hpf,75Hz\n");
    WriteText(Path("block.txt"), "-1,gain,30dB\n");
    WriteText(Path("flag.txt"), "0,mic,yes\n");
    WriteText(Path("nan.txt"), "0,gain,30dB\n8,output,nan\n");
    WriteText(Path("automation.txt"), "0,gain,30dB\n");
    WriteText(Path("time.txt"), "1.5ms,gain,30dB\n");
    WriteText(Path("seconds.txt"), "1s,gain,30dB\n-1s,gain,0dB\n");
    // The state as the plug-ins keep it, but not whole bytes; and text that is no chunk at all.
    WriteText(Path("odd.hex"), std::string(167, 'a') + "\n");
    WriteText(Path("notes.txt"), "gain 30dB, mic on\n");
    // Two files joined, the second's byte-order mark now inside; a "Unicode" save from Windows.
    WriteText(Path("joined.txt"), "0,gain,30dB\n\xEF\xBB\xBF" "1,gain,35dB\n");
    WriteText(Path("utf16.txt"), std::string("\xFF\xFE" "0\0,\0g\0a\0i\0n\0,\0" "3\0" "0\0d\0B\0\n\0", 26));
    WriteText(Path("state.bin"), StateChunk(kDefaultValues));
    WriteText(Path("empty.bin"), "");
    WriteText(Path("big.bin"), std::string(5000, '\0'));
  }
};

TEST_P(CliFailure, OneLineNonZeroExitAndNothingWritten)
{
  const FailureCase& c = GetParam();
  const std::vector<std::string> before = Listing();
  const std::string input = ReadBytes(Path("in.wav"));
  const std::string existing = ReadBytes(Path("existing.wav"));

  const RunResult run = Corvale(c.args);

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_EQ(run.err.rfind("corvale: ", 0), 0u) << run.err;
  for (const std::string& word : c.mentions)
    EXPECT_NE(run.err.find(word), std::string::npos) << "expected \"" << word << "\" in: " << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Listing(), before) << "a file was created or removed";
  EXPECT_EQ(Listing("sub"), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(Path("in.wav")), input);
  EXPECT_EQ(ReadBytes(Path("existing.wav")), existing);
}

using Args = std::vector<std::string>;
#define RENDER_TO_EXISTING(...) Args{"render", "in.wav", "existing.wav", __VA_ARGS__}

INSTANTIATE_TEST_SUITE_P(
  Cases, CliFailure,
  ::testing::Values(
    // The command line.
    FailureCase{"UnknownOption", RENDER_TO_EXISTING("--bogus"), 2, {"--bogus"}},
    FailureCase{"OnlyOneFile", Args{"render", "in.wav"}, 2, {"IN OUT"}},
    FailureCase{"HpfNotOnTheSwitch", RENDER_TO_EXISTING("--hpf", "75Hz"), 2, {"--hpf", "75Hz", "70Hz"}},
    FailureCase{"GainNotANumber", RENDER_TO_EXISTING("--gain", "abc"), 2, {"--gain", "abc", "30dB"}},
    FailureCase{"GainStepTooHigh", RENDER_TO_EXISTING("--gain", "13"), 2, {"--gain", "\"13\""}},
    // A bare number is in the control's unit; one that names no position is refused with the
    // texts, never taken as a step index (--gain 10 was step 10, 30dB).
    FailureCase{"GainNumberBetweenSteps", RENDER_TO_EXISTING("--gain", "12"), 2, {"--gain", "\"12\"", "-20dB", "40dB", "in dB"}},
    FailureCase{"HpfNumberNamingNoPosition", RENDER_TO_EXISTING("--hpf", "0"), 2, {"--hpf", "\"0\"", "OFF", "360Hz", "in Hz"}},
    FailureCase{"LpfStepIndex", RENDER_TO_EXISTING("--lpf", "3"), 2, {"--lpf", "\"3\"", "2kHz", "in kHz"}},
    FailureCase{"CompensationBothWays", RENDER_TO_EXISTING("--compensate-latency", "--no-compensate-latency"), 2,
                {"--compensate-latency", "--no-compensate-latency"}},
    FailureCase{"OutputOutOfRange", RENDER_TO_EXISTING("--output", "24.5dB"), 2, {"--output", "24.5dB", "-24"}},
    FailureCase{"OutputWithExponent", RENDER_TO_EXISTING("--output", "1e1"), 2, {"--output", "1e1"}},
    // strtod reads these as numbers; a setting is never one of them.
    FailureCase{"OutputNotANumber", RENDER_TO_EXISTING("--output", "nan"), 2, {"--output", "nan"}},
    FailureCase{"OutputInfinite", RENDER_TO_EXISTING("--output", "-infdB"), 2, {"--output", "-infdB", "-24"}},
    FailureCase{"SwitchWord", RENDER_TO_EXISTING("--filter", "maybe"), 2, {"--filter", "maybe", "in, out"}},
    FailureCase{"BlockZero", RENDER_TO_EXISTING("--block", "0"), 2, {"--block"}},
    // A preset the table does not have, or one given with a state: both set every parameter.
    FailureCase{"PresetUnknown", RENDER_TO_EXISTING("--preset", "Warm Voice"), 2, {"Warm Voice", "\"Warm Vocal Mic\""}},
    FailureCase{"PresetWithState", RENDER_TO_EXISTING("--preset", "bass di", "--state", "state.bin"), 2,
                {"--preset", "--state"}},
    // 64-bit float only where the container holds it; a FLAC name used to get a WAV.
    FailureCase{"Float64NamedFlac", Args{"render", "in.wav", "out.flac", "--float64"}, 2, {"out.flac", "64-bit", ".wav"}},
    FailureCase{"Float64NamedAiff", Args{"render", "in.wav", "out.aiff", "--float64"}, 2, {"out.aiff", "AIFF"}},
    FailureCase{"BlockTooLarge", RENDER_TO_EXISTING("--block", "65537"), 2, {"--block"}},
    // The automation file.
    FailureCase{"AutomationMissing", RENDER_TO_EXISTING("--automation", "none.txt"), 2, {"none.txt"}},
    FailureCase{"AutomationTwoFields", RENDER_TO_EXISTING("--automation", "fields.txt"), 2, {"fields.txt:2"}},
    FailureCase{"AutomationUnknownName", RENDER_TO_EXISTING("--automation", "name.txt"), 2, {"name.txt:2", "gian"}},
    FailureCase{"AutomationBadValue", RENDER_TO_EXISTING("--automation", "value.txt"), 2, {"value.txt:3", "75Hz", "hpf"}},
    FailureCase{"AutomationNegativeBlock", RENDER_TO_EXISTING("--automation", "block.txt"), 2, {"block.txt:1", "-1"}},
    FailureCase{"AutomationFlagWord", RENDER_TO_EXISTING("--automation", "flag.txt"), 2, {"flag.txt:1", "yes", "on"}},
    // Reproductions: the mark was shown as nothing, the UTF-16 text cut at its first NUL.
    FailureCase{"AutomationMarkInside", RENDER_TO_EXISTING("--automation", "joined.txt"), 2,
                {"joined.txt:2", "\"\\uFEFF1\""}},
    FailureCase{"AutomationUtf16", RENDER_TO_EXISTING("--automation", "utf16.txt"), 2, {"utf16.txt", "UTF-16", "UTF-8"}},
    FailureCase{"AutomationNotANumber", RENDER_TO_EXISTING("--automation", "nan.txt"), 2, {"nan.txt:2", "nan"}},
    FailureCase{"AutomationBadTime", RENDER_TO_EXISTING("--automation", "time.txt"), 2, {"time.txt:1", "1.5ms", "72000f"}},
    FailureCase{"AutomationNegativeSeconds", RENDER_TO_EXISTING("--automation", "seconds.txt"), 2, {"seconds.txt:2", "-1s"}},
    // State files, given to render and to the state command.
    FailureCase{"StateEmpty", RENDER_TO_EXISTING("--state", "empty.bin"), 2, {"empty.bin", "empty", "84 bytes"}},
    FailureCase{"StateTooLong", RENDER_TO_EXISTING("--state", "big.bin"), 2, {"big.bin", "5000 bytes", "4096"}},
    FailureCase{"StateMissing", RENDER_TO_EXISTING("--state", "none.bin"), 2, {"none.bin", "No such file"}},
    FailureCase{"StateIsAudio", RENDER_TO_EXISTING("--state", "in.wav"), 2, {"in.wav", "WAV", "not a state chunk"}},
    FailureCase{"StateIsText", RENDER_TO_EXISTING("--state", "notes.txt"), 2, {"notes.txt", "text", "168 hex digits"}},
    FailureCase{"StateHexOddDigits", RENDER_TO_EXISTING("--state", "odd.hex"), 2, {"odd.hex", "hex", "84 bytes"}},
    FailureCase{"StateCommandText", Args{"state", "notes.txt"}, 1, {"notes.txt", "text", "168 hex digits"}},
    FailureCase{"StateCommandEmpty", Args{"state", "empty.bin"}, 1, {"empty.bin", "empty", "84 bytes"}},
    FailureCase{"StateCommandTooLong", Args{"state", "big.bin"}, 1, {"big.bin", "5000 bytes", "4096", "84 bytes"}},
    FailureCase{"StateCommandMissing", Args{"state", "none.bin"}, 1, {"none.bin", "No such file"}},
    FailureCase{"StateCommandFolder", Args{"state", "sub"}, 1, {"sub", "directory"}},
    FailureCase{"StateCommandWithoutFile", Args{"state"}, 2, {"file"}},
    FailureCase{"FlagAndItsNegation", RENDER_TO_EXISTING("--mic", "--no-mic"), 2, {"--mic", "--no-mic"}},
    // Where --save-state may not write; and it is not left behind by a render that fails.
    FailureCase{"SaveStateOverInput", RENDER_TO_EXISTING("--save-state", "in.wav"), 1, {"--save-state", "in.wav", "input"}},
    FailureCase{"SaveStateOverOutput", RENDER_TO_EXISTING("--save-state", "./existing.wav"), 1, {"existing.wav", "output"}},
    FailureCase{"SaveStateOverStateRead", RENDER_TO_EXISTING("--state", "state.bin", "--save-state", "sub/../state.bin"), 1,
                {"state.bin", "--state"}},
    // Reproduction: the audio went into to-be.bin through the link, the state then replaced it.
    FailureCase{"SaveStateWhereTheOutputLinkLeads", Args{"render", "in.wav", "dangling.wav", "--save-state", "to-be.bin"},
                1, {"--save-state", "to-be.bin", "dangling.wav"}},
    FailureCase{"SaveStateOverAutomation", RENDER_TO_EXISTING("--automation", "automation.txt", "--save-state",
                                                              "automation.txt"), 1, {"automation.txt", "automation"}},
    FailureCase{"SaveStateOverBatchInput", Args{"render", "--out-dir", "sub", "in.wav", "--save-state", "in.wav"}, 1,
                {"in.wav", "input"}},
    FailureCase{"SaveStateFolderMissing", RENDER_TO_EXISTING("--save-state", "none/state.bin"), 1, {"none/state.bin"}},
    FailureCase{"SaveStateAfterFailedRender", Args{"render", "none.wav", "existing.wav", "--save-state", "saved.bin"}, 1,
                {"none.wav"}},
    // The input.
    FailureCase{"InputMissing", Args{"render", "none.wav", "existing.wav"}, 1, {"none.wav"}},
    FailureCase{"InputNotAudio", Args{"render", "text.wav", "existing.wav"}, 1, {"text.wav"}},
    FailureCase{"InputIsAFolder", Args{"render", "sub", "existing.wav"}, 1, {"sub"}},
    FailureCase{"InputSixChannels", Args{"render", "six.wav", "existing.wav"}, 1, {"six.wav", "channels"}},
    FailureCase{"InputRate8k", Args{"render", "low.wav", "existing.wav"}, 1, {"low.wav", "8000"}},
    FailureCase{"InputRate10k", Args{"render", "ten.wav", "existing.wav"}, 1, {"ten.wav", "10000"}},
    FailureCase{"InputBreaksOffMidRender", Args{"render", "cut.flac", "existing.wav"}, 1, {"cut.flac"}},
    // The output.
    FailureCase{"OutputIsInput", Args{"render", "in.wav", "in.wav"}, 1, {"in.wav", "input"}},
    FailureCase{"OutputIsInputByAnotherPath", Args{"render", "in.wav", "./sub/../in.wav"}, 1, {"input"}},
    FailureCase{"OutputIsInputThroughSymlink", Args{"render", "in.wav", "symlink.wav"}, 1, {"symlink.wav", "input"}},
    FailureCase{"OutputIsInputThroughHardLink", Args{"render", "in.wav", "hardlink.wav"}, 1, {"hardlink.wav", "input"}},
    FailureCase{"OutputFolderMissing", Args{"render", "in.wav", "none/out.wav"}, 1, {"none/out.wav"}},
    FailureCase{"OutputIsAFolder", Args{"render", "in.wav", "sub"}, 1, {"sub"}},
    FailureCase{"OutputBelowAFile", Args{"render", "in.wav", "text.wav/out.wav"}, 1, {"text.wav/out.wav"}},
    FailureCase{"OutDirBelowAFile", Args{"render", "--out-dir", "text.wav/out", "in.wav"}, 1, {"text.wav/out"}},
    // The editor's picture: its limits, its settings and where it may be written.
    FailureCase{"SnapshotScaleAboveTwo", Args{"snapshot", "shot.png", "--scale", "2.5"}, 2, {"--scale", "2.5", "0.5", "2.0"}},
    FailureCase{"SnapshotScaleBelowHalf", Args{"snapshot", "shot.png", "--scale", "0.4"}, 2, {"--scale", "0.4", "0.5"}},
    FailureCase{"SnapshotScaleNotANumber", Args{"snapshot", "shot.png", "--scale", "big"}, 2, {"--scale", "big"}},
    FailureCase{"SnapshotScaleNotANumberWord", Args{"snapshot", "shot.png", "--scale", "nan"}, 2, {"--scale", "nan"}},
    FailureCase{"SnapshotFactorInfinite", Args{"snapshot", "shot.png", "--screen-factor", "inf"}, 2, {"--screen-factor", "inf"}},
    FailureCase{"SnapshotScaleEmpty", Args{"snapshot", "shot.png", "--scale", ""}, 2, {"--scale"}},
    FailureCase{"SnapshotFactorZero", Args{"snapshot", "shot.png", "--screen-factor", "0"}, 2, {"--screen-factor", "0"}},
    FailureCase{"SnapshotFactorHuge", Args{"snapshot", "shot.png", "--screen-factor", "1e6"}, 2, {"--screen-factor", "4"}},
    FailureCase{"SnapshotBadGain", Args{"snapshot", "shot.png", "--gain", "13"}, 2, {"--gain", "\"13\""}},
    FailureCase{"SnapshotBadState", Args{"snapshot", "shot.png", "--state", "empty.bin"}, 2, {"empty.bin"}},
    FailureCase{"SnapshotWithoutFile", Args{"snapshot"}, 2, {"required"}},
    FailureCase{"SnapshotOverStateRead", Args{"snapshot", "sub/../state.bin", "--state", "state.bin"}, 1,
                {"state.bin", "--state"}},
    FailureCase{"SnapshotFolderMissing", Args{"snapshot", "none/shot.png"}, 1, {"none/shot.png"}},
    FailureCase{"SnapshotIsAFolder", Args{"snapshot", "sub"}, 1, {"sub", "directory"}},
    // The picture is a PNG: a JPEG's name on it misled every viewer.
    FailureCase{"SnapshotNamedJpeg", Args{"snapshot", "shot.jpg"}, 2, {"shot.jpg", "PNG"}},
    FailureCase{"SnapshotPresetUnknown", Args{"snapshot", "shot.png", "--preset", "none"}, 2, {"none", "Bass DI"}}),
  [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

using CliBatch = CliTest;

// One unreadable file and one name clash among good files: each reported on its own line,
// the rest rendered exactly as a single render would, nothing else left in the folder.
TEST_F(CliBatch, BadFilesAreReportedAndTheOthersStillRender)
{
  fs::create_directories(Path("in/other"));
  fs::create_directory(Path("out"));
  WriteAudio(Path("in/a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, {TestSignal(3000, 0.01, 0.5, 1)});
  WriteAudio(Path("in/b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000,
             {TestSignal(2000, 0.02, 0.5, 2), TestSignal(2000, 0.03, 0.5, 3)});
  WriteAudio(Path("in/c.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, {TestSignal(4000, 0.005, 0.5, 4)});
  WriteText(Path("in/bad.wav"), "not audio");
  WriteAudio(Path("in/other/a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(100, 0.01, 0.5, 5)});

  const Args settings = {"--gain", "35dB", "--oversampling"};
  Args batch = {"render", "--out-dir", "out", "-j", "3", "in/a.wav", "in/bad.wav", "in/b.flac", "in/other/a.wav",
                "in/c.wav"};
  batch.insert(batch.end(), settings.begin(), settings.end());
  const RunResult run = Corvale(batch);

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_NE(run.err.find("corvale: in/bad.wav"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("corvale: in/other/a.wav"), std::string::npos) << run.err;
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"a.wav", "b.flac", "c.wav"}));

  for (const std::string name : {"a.wav", "b.flac", "c.wav"})
  {
    Args single = {"render", "in/" + name, "single-" + name};
    single.insert(single.end(), settings.begin(), settings.end());
    ASSERT_EQ(Corvale(single).status, 0);
    const Audio batched = ReadAudio(Path("out/" + name));
    const Audio alone = ReadAudio(Path("single-" + name));
    EXPECT_EQ(batched.info.format, alone.info.format) << name;
    EXPECT_EQ(batched.channels, alone.channels) << name;
  }
}

struct TightLimit
{
  const char* name;
  std::vector<std::string> launch; // what starts the tool under the limit
  bool needsRoot;                  // to run the tool as a user of its own, whose threads the limit counts
};

class CliBatchLimits : public CliTest, public ::testing::WithParamInterface<TightLimit>
{
};

// A batch wider than the open files or threads the system allows still renders every file:
// the tool takes what it is allowed and runs fewer renders at once, rather than failing files
// with "Too many open files" or dying when a thread is refused.
TEST_P(CliBatchLimits, WideBatchRendersEveryFile)
{
  if (GetParam().needsRoot && geteuid() != 0)
    GTEST_SKIP() << "needs root to run the tool as another user";
  constexpr int kInputs = 40;
  fs::create_directory(Path("out"));
  fs::permissions(mDir, fs::perms::all);
  fs::permissions(Path("out"), fs::perms::all);
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {TestSignal(3000, 0.01, 0.5, 1)});
  std::vector<std::string> args(GetParam().launch.begin() + 1, GetParam().launch.end());
  for (const char* arg : {CORVALE_BINARY, "render", "--out-dir", "out", "-q", "-j"})
    args.push_back(arg);
  args.push_back(std::to_string(kInputs));
  for (int i = 0; i < kInputs; ++i)
  {
    const std::string name = "in" + std::to_string(i) + ".wav";
    fs::copy_file(Path("in.wav"), Path(name));
    args.push_back(name);
  }
  const RunResult run = clitest::Run(GetParam().launch.front(), args, mDir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Audio reference = ReadAudio(Path("in.wav"));
  const std::vector<std::string> outputs = Listing("out");
  EXPECT_EQ(outputs.size(), static_cast<size_t>(kInputs));
  for (const std::string& name : outputs)
    EXPECT_EQ(ReadAudio(Path("out/" + name)).info.frames, reference.info.frames) << name;
}

INSTANTIATE_TEST_SUITE_P(
  Limits, CliBatchLimits,
  ::testing::Values(TightLimit{"SoftOpenFiles", {"/usr/bin/prlimit", "--nofile=48:"}, false},
                    TightLimit{"HardOpenFiles", {"/usr/bin/prlimit", "--nofile=48:48"}, false},
                    TightLimit{"Threads",
                               {"/usr/bin/prlimit", "--nproc=3", "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                "--clear-groups"},
                               true}),
  [](const ::testing::TestParamInfo<TightLimit>& info) { return std::string(info.param.name); });

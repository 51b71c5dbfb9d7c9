// What the renderer promises about the files it reads and writes: it never writes over one it
// reads, keeps the output in line with the input through latency changes, bounds what it reads,
// says when an input is cut short, keeps a replaced file's permissions and links, and has the
// file and its name on disk before it reports success.

#include "CliHarness.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

bool IsOneLine(const std::string& text)
{
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

bool Mentions(const std::string& text, const std::string& what)
{
  return text.find(what) != std::string::npos;
}

mode_t Permissions(const std::string& path)
{
  struct stat st{};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

} // namespace

struct SameFileCase
{
  const char* name;
  std::vector<std::string> args;
  std::string kept; // the file read, which must come through unchanged
  std::string mention;
};

class CliOutputIsInput : public CliTest, public ::testing::WithParamInterface<SameFileCase>
{
};

// Refused in one line, exit 1, the file read left as it was: under its own name, through a
// symbolic link and through a hard link, and for a batch output as for a single one.
TEST_P(CliOutputIsInput, IsRefusedAndLeftAlone)
{
  const SameFileCase& c = GetParam();
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(2000, 0.01, 0.5, 1)});
  WriteText(Path("state.bin"), StateChunk(kDefaultValues));
  WriteText(Path("auto.txt"), "0,gain,30dB\n");
  fs::create_directory(Path("sub"));
  WriteText(Path("sub/in.wav"), StateChunk(kDefaultValues));
  fs::create_symlink("state.bin", Path("link.bin"));
  fs::create_hard_link(Path("auto.txt"), Path("hard.txt"));
  fs::create_hard_link(Path("in.wav"), Path("hard.wav"));
  const std::string before = ReadBytes(Path(c.kept));

  const RunResult result = Corvale(c.args);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_TRUE(IsOneLine(result.err)) << result.err;
  EXPECT_TRUE(Mentions(result.err, c.mention)) << result.err;
  EXPECT_EQ(ReadBytes(Path(c.kept)), before);
}

INSTANTIATE_TEST_SUITE_P(
  Files, CliOutputIsInput,
  ::testing::Values(
    SameFileCase{"StateFile", {"render", "in.wav", "state.bin", "--state", "state.bin"}, "state.bin", "--state"},
    SameFileCase{"StateThroughSymlink", {"render", "in.wav", "link.bin", "--state", "state.bin"}, "state.bin", "--state"},
    SameFileCase{"AutomationFile", {"render", "in.wav", "auto.txt", "--automation", "auto.txt"}, "auto.txt", "--automation"},
    SameFileCase{"AutomationThroughHardLink", {"render", "in.wav", "hard.txt", "--automation", "auto.txt"}, "auto.txt",
                 "--automation"},
    SameFileCase{"AudioThroughHardLink", {"render", "in.wav", "hard.wav"}, "in.wav", "input"},
    SameFileCase{"BatchOutputIsTheStateFile", {"render", "--out-dir", "sub", "in.wav", "--state", "sub/in.wav"},
                 "sub/in.wav", "--state"}),
  [](const ::testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.name); });

struct LatencyChangeCase
{
  const char* name;
  std::vector<std::string> start;  // the settings the render starts with
  std::string automation;          // the changes, all within the silent first part
  std::vector<std::string> steady; // the settings those changes end in
};

class CliLatencyChange : public CliTest, public ::testing::WithParamInterface<LatencyChangeCase>
{
};

// Automation that switches oversampling or the low-pass in or out changes the latency mid-file.
// With --compensate-latency the output follows: once the changes are made (on silence), a burst
// that comes later must come out where a render with the final settings throughout puts it,
// and the output keeps the input's length. The two differ only by what the earlier settings
// leave behind: the faint signal that keeps the filters out of subnormal numbers (about 1e-15)
// and a filter pot still gliding to its new place, a fraction of a percent; one frame off in
// time would differ by a tenth of the peak.
TEST_P(CliLatencyChange, CompensatedOutputStaysInLine)
{
  const LatencyChangeCase& c = GetParam();
  constexpr size_t kFrames = 48000, kBurstAt = 30000, kBurstLength = 8000;
  std::vector<double> input(kFrames, 0.0);
  const std::vector<double> burst = TestSignal(kBurstLength, 0.02, 0.7, 3);
  std::copy(burst.begin(), burst.end(), input.begin() + kBurstAt);
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {input, input});
  WriteText(Path("auto.txt"), c.automation);

  std::vector<std::string> changing = {"render", "in.wav", "changing.wav", "--float64", "--compensate-latency",
                                       "--automation", "auto.txt"};
  changing.insert(changing.end(), c.start.begin(), c.start.end());
  std::vector<std::string> steady = {"render", "in.wav", "steady.wav", "--float64", "--compensate-latency"};
  steady.insert(steady.end(), c.steady.begin(), c.steady.end());
  const RunResult changed = Corvale(changing);
  ASSERT_EQ(changed.status, 0) << changed.err;
  ASSERT_EQ(Corvale(steady).status, 0);

  const Audio a = ReadAudio(Path("changing.wav"));
  const Audio b = ReadAudio(Path("steady.wav"));
  ASSERT_EQ(a.info.frames, static_cast<sf_count_t>(kFrames));
  ASSERT_EQ(b.info.frames, static_cast<sf_count_t>(kFrames));
  for (size_t ch = 0; ch < 2; ++ch)
  {
    double peak = 0.0, worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = kBurstAt - 1000; i < kFrames; ++i)
    {
      peak = std::max(peak, std::abs(b.channels[ch][i]));
      const double difference = std::abs(a.channels[ch][i] - b.channels[ch][i]);
      if (difference > worst)
      {
        worst = difference;
        worstAt = i;
      }
    }
    ASSERT_GT(peak, 0.1);
    EXPECT_LT(worst, 1e-3 * peak) << "channel " << ch << ", frame " << worstAt;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Changes, CliLatencyChange,
  ::testing::Values(
    LatencyChangeCase{"OversamplingOn", {}, "40,oversampling,on\n", {"--oversampling"}},
    LatencyChangeCase{"OversamplingOff", {"--oversampling"}, "40,oversampling,off\n", {}},
    LatencyChangeCase{"LowpassIn", {"--filter", "in"}, "40,lpf,6kHz\n", {"--filter", "in", "--lpf", "6kHz"}},
    LatencyChangeCase{"LowpassOutInSmallBlocks",
                      {"--filter", "in", "--lpf", "6kHz", "--block", "16"},
                      "900,lpf,off\n",
                      {"--filter", "in", "--block", "16"}},
    LatencyChangeCase{"BothInThenOversamplingOut",
                      {"--filter", "in"},
                      "10,oversampling,on\n20,lpf,4kHz\n45,oversampling,off\n",
                      {"--filter", "in", "--lpf", "4kHz"}}),
  [](const ::testing::TestParamInfo<LatencyChangeCase>& info) { return std::string(info.param.name); });

using CliInputs = CliTest;

// An automation file is read up to a limit, as a state file is: /dev/zero given by mistake is
// refused at once with a usage error instead of filling the memory.
TEST_F(CliInputs, AutomationFileSizeIsCapped)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  const RunResult result = Corvale({"render", "in.wav", "out.wav", "--automation", "/dev/zero"});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(IsOneLine(result.err)) << result.err;
  EXPECT_TRUE(Mentions(result.err, "/dev/zero") && Mentions(result.err, "MiB")) << result.err;
  EXPECT_EQ(Listing(), std::vector<std::string>{"in.wav"});
}

// The limit is 64 MiB, far above any real automation: a file of exactly that size (one change
// and comments) is read as the change alone, and one byte more is refused before anything is
// rendered.
TEST_F(CliInputs, AutomationFileUpToTheLimitIsRead)
{
  constexpr size_t kLimit = size_t{64} << 20;
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(5000, 0.01, 0.5, 1)});
  const std::string change = "3,output,-6\n";
  WriteText(Path("plain.txt"), change);
  std::string full = change;
  const std::string comment = "#" + std::string(1022, '-') + "\n";
  while (full.size() + comment.size() <= kLimit)
    full += comment;
  full += "#" + std::string(kLimit - full.size() - 2, '-') + "\n";
  ASSERT_EQ(full.size(), kLimit);
  WriteText(Path("full.txt"), full);
  const RunResult plain = Corvale({"render", "in.wav", "plain.wav", "--automation", "plain.txt"});
  const RunResult atLimit = Corvale({"render", "in.wav", "full.wav", "--automation", "full.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(atLimit.status, 0) << atLimit.err;
  EXPECT_EQ(ReadBytes(Path("full.wav")), ReadBytes(Path("plain.wav")));

  WriteText(Path("full.txt"), full + "\n");
  const RunResult over = Corvale({"render", "in.wav", "over.wav", "--automation", "full.txt"});
  EXPECT_EQ(over.status, 2);
  EXPECT_TRUE(IsOneLine(over.err)) << over.err;
  EXPECT_TRUE(Mentions(over.err, "full.txt") && Mentions(over.err, "64 MiB")) << over.err;
  EXPECT_FALSE(fs::exists(Path("over.wav")));
}

// Editors on some systems start a UTF-8 file with a byte-order mark; it reads as if absent.
TEST_F(CliInputs, AutomationFileMayStartWithAByteOrderMark)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(5000, 0.01, 0.5, 1)});
  WriteText(Path("plain.txt"), "0,gain,30dB\n3,output,-6\n");
  WriteText(Path("marked.txt"), "\xEF\xBB\xBF" "0,gain,30dB\n3,output,-6\n");
  const RunResult plain = Corvale({"render", "in.wav", "plain.wav", "--automation", "plain.txt"});
  const RunResult marked = Corvale({"render", "in.wav", "marked.wav", "--automation", "marked.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(ReadBytes(Path("marked.wav")), ReadBytes(Path("plain.wav")));
}

struct CutCase
{
  const char* name;
  int format;
  int channels;
  size_t keptBytes; // of the whole file
  bool warns;
};

class CliCutInput : public CliTest, public ::testing::WithParamInterface<CutCase>
{
};

// A WAV, RF64, W64 or AIFF file whose header announces more audio than it holds renders what
// is there, exit 0, with one line that says so; a complete file renders without a word.
TEST_P(CliCutInput, WarnsAndRendersWhatIsThere)
{
  const CutCase& c = GetParam();
  const std::vector<double> signal = TestSignal(20000, 0.01, 0.5, 1);
  WriteAudio(Path("whole"), c.format, 48000, Channels(static_cast<size_t>(c.channels), signal));
  const std::string bytes = ReadBytes(Path("whole"));
  WriteText(Path("in"), bytes.substr(0, std::min(bytes.size(), c.keptBytes)));
  const sf_count_t held = ReadAudio(Path("in")).info.frames;

  const RunResult result = Corvale({"render", "in", "out", "-q"});
  EXPECT_EQ(result.status, 0) << result.err;
  if (c.warns)
  {
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_TRUE(Mentions(result.err, "in is cut short")) << result.err;
    EXPECT_TRUE(Mentions(result.err, std::to_string(held))) << result.err;
  }
  else
    EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadAudio(Path("out")).info.frames, held);
}

INSTANTIATE_TEST_SUITE_P(
  Files, CliCutInput,
  ::testing::Values(CutCase{"Wav16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 30001, true},
                    // Reproduction: these rendered half their frames with exit 0 and no word.
                    CutCase{"Rf64Stereo24", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 60001, true},
                    CutCase{"W64FloatMono", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 1, 40000, true},
                    CutCase{"WholeRf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 1 << 30, false},
                    CutCase{"WholeW64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 1 << 30, false},
                    CutCase{"WavFloatMono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 50000, true},
                    CutCase{"Aiff24Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 40000, true},
                    CutCase{"WholeWav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1 << 30, false},
                    CutCase{"WholeAiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 1 << 30, false}),
  [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

using CliOutputs = CliTest;

// A replaced output keeps the permission bits it had; a new one gets the user's usual ones.
TEST_F(CliOutputs, ReplacedOutputKeepsItsPermissions)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  for (const mode_t mode : {0640, 0604, 0660, 0755})
  {
    WriteText(Path("out.wav"), "old");
    WriteText(Path("saved.bin"), "old");
    chmod(Path("out.wav").c_str(), mode);
    chmod(Path("saved.bin").c_str(), mode);
    ASSERT_EQ(Corvale({"render", "in.wav", "out.wav", "--save-state", "saved.bin"}).status, 0);
    EXPECT_EQ(Permissions(Path("out.wav")), mode);
    EXPECT_EQ(Permissions(Path("saved.bin")), mode);
  }
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(Corvale({"render", "in.wav", "new.wav"}).status, 0);
  EXPECT_EQ(Permissions(Path("new.wav")), 0666 & ~mask);
}

// An output that is a symbolic link is written through: the file it leads to gets the render,
// the link stays a link; a link to a file not there yet creates that file.
TEST_F(CliOutputs, SymlinkedOutputIsWrittenThrough)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  ASSERT_EQ(Corvale({"render", "in.wav", "plain.wav", "--save-state", "plain.bin"}).status, 0);
  fs::create_directory(Path("takes"));
  WriteText(Path("takes/old.wav"), "old");
  fs::create_symlink("takes/old.wav", Path("existing.wav"));
  fs::create_symlink("takes/new.wav", Path("dangling.wav"));
  fs::create_symlink(Path("takes/state.bin"), Path("state.bin")); // absolute
  fs::create_symlink("../existing.wav", Path("takes/chain.wav")); // a link to a link

  for (const auto& [link, file] : {std::pair{"existing.wav", "takes/old.wav"}, {"dangling.wav", "takes/new.wav"},
                                   {"takes/chain.wav", "takes/old.wav"}})
  {
    SCOPED_TRACE(link);
    fs::remove(Path("takes/state.bin"));
    const RunResult result = Corvale({"render", "in.wav", link, "--save-state", "state.bin"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    EXPECT_TRUE(fs::is_symlink(Path("state.bin")));
    // Compared as audio: the files carry the time they were written.
    EXPECT_TRUE(ReadAudio(Path(file)).channels == ReadAudio(Path("plain.wav")).channels);
    EXPECT_TRUE(ReadBytes(Path("takes/state.bin")) == ReadBytes(Path("plain.bin")));
    fs::remove(Path("takes/new.wav"));
    WriteText(Path("takes/old.wav"), "old");
  }
  EXPECT_EQ(Listing("takes"), (std::vector<std::string>{"chain.wav", "old.wav", "state.bin"}));
}

// Reproduction: in a batch, two outputs whose names lead through symbolic links to one file were
// both written into it. The second is refused as the same output, the first renders into the
// file the links lead to, and the links stay links.
TEST_F(CliOutputs, BatchOutputsLinkedToOneFileAreOneOutput)
{
  WriteAudio(Path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  WriteAudio(Path("b.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.02, 0.5, 2)});
  fs::create_directory(Path("out"));
  fs::create_symlink("../shared.wav", Path("out/a.wav"));
  fs::create_symlink("./../out/../shared.wav", Path("out/b.wav"));

  const RunResult result = Corvale({"render", "--out-dir", "out", "a.wav", "b.wav", "-q", "-j", "2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(IsOneLine(result.err)) << result.err;
  EXPECT_TRUE(Mentions(result.err, "b.wav") && Mentions(result.err, "a.wav")) << result.err;
  EXPECT_TRUE(fs::is_symlink(Path("out/a.wav")) && fs::is_symlink(Path("out/b.wav")));
  ASSERT_EQ(Corvale({"render", "a.wav", "alone.wav", "-q"}).status, 0);
  EXPECT_EQ(ReadAudio(Path("shared.wav")).channels, ReadAudio(Path("alone.wav")).channels);
}

// Success is reported only once the data and the name are on disk: the staged file is flushed
// before it gets the output's name, and the folder after. Watched with strace, for both ways of
// staging.
TEST_F(CliOutputs, FileAndFolderAreFlushedBeforeSuccess)
{
  if (access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "strace is not installed";
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  for (const bool named : {false, true})
  {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const RunResult result =
      clitest::Run("/usr/bin/strace",
          {"-f", "-y", "-qq", "-o", "trace.txt", "-e", "trace=fsync,fdatasync,linkat,rename,renameat,renameat2", "-E",
           named ? "CORVALE_NAMED_TEMPORARIES=1" : "CORVALE_NAMED_TEMPORARIES=0", CORVALE_BINARY, "render", "in.wav",
           "out.wav", "-q"},
          mDir);
    if (result.status != 0 && Mentions(result.err, "ptrace"))
      GTEST_SKIP() << "tracing is not allowed here: " << result.err;
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines;
    {
      std::istringstream trace(ReadBytes(Path("trace.txt")));
      for (std::string line; std::getline(trace, line);)
        lines.push_back(line);
    }
    // The call that gives the data the name "out.wav", the flushes before and after it.
    size_t named_at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
      if ((Mentions(lines[i], "linkat(") || Mentions(lines[i], "rename")) && Mentions(lines[i], "\"out.wav\""))
        named_at = i;
    ASSERT_LT(named_at, lines.size()) << ReadBytes(Path("trace.txt"));
    bool fileFlushed = false, folderFlushed = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
      const bool flush = Mentions(lines[i], "fsync(") && Mentions(lines[i], "= 0");
      if (flush && i < named_at && Mentions(lines[i], mDir + "/") &&
          (Mentions(lines[i], "(deleted)") || Mentions(lines[i], ".out.wav.corvale-")))
        fileFlushed = true;
      if (flush && i > named_at && Mentions(lines[i], "<" + mDir + ">"))
        folderFlushed = true;
    }
    EXPECT_TRUE(fileFlushed) << ReadBytes(Path("trace.txt"));
    EXPECT_TRUE(folderFlushed) << ReadBytes(Path("trace.txt"));
    fs::remove(Path("out.wav"));
    fs::remove(Path("trace.txt"));
  }
}

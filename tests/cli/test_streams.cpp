// Outputs that are not files and the standard streams: a pipe or a character device is written
// in place, as the audio is made, and never replaced by a file; "-" reads standard input and
// writes standard output; every file written is reported in one line.

#include "CliHarness.h"

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

bool Mentions(const std::string& text, const std::string& what)
{
  return text.find(what) != std::string::npos;
}

size_t Lines(const std::string& text)
{
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct stat Examine(const std::string& path)
{
  struct stat st{};
  lstat(path.c_str(), &st);
  return st;
}

// Runs the tool in `dir` with `args` while reading the FIFO `fifo` the way a player would,
// until the tool has ended: what came through the pipe.
std::string RenderIntoFifo(const std::string& dir, const std::string& fifo, const std::vector<std::string>& args,
                           int& status)
{
  // Open before the tool starts, without waiting for a writer: the tool's open then finds a
  // reader at once, and a tool that never opens the pipe cannot leave the test waiting.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  std::vector<std::string> argv{CORVALE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv)
    raw.push_back(arg.data());
  raw.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    if (chdir(dir.c_str()) == 0)
      execv(raw[0], raw.data());
    _exit(127);
  }
  std::string bytes;
  bool ended = false;
  for (;;)
  {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 50);
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
    {
      bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (ended)
      break;
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  close(fd);
  return bytes;
}

class CliStreams : public CliTest
{
protected:
  void SetUp() override
  {
    CliTest::SetUp();
    const std::vector<double> signal = TestSignal(24000, 0.01, 0.5, 1);
    WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {signal, TestSignal(24000, 0.013, 0.5, 2)});
    ASSERT_EQ(Corvale({"render", "in.wav", "reference.wav", "--gain", "30dB", "-q"}).status, 0);
  }

  // The bytes as a file, read back as audio.
  Audio Decoded(const std::string& bytes)
  {
    WriteText(Path("decoded.wav"), bytes);
    return ReadAudio(Path("decoded.wav"));
  }
};

} // namespace

// Reproduction: `corvale render in.wav out.fifo` renamed a file over the FIFO (and, as root, over
// /dev/null). The pipe stays a pipe, its reader gets the render as a WAV of unknown length,
// sample for sample the file render, and nothing else is left in the folder.
TEST_F(CliStreams, FifoOutputIsFedNotReplaced)
{
  ASSERT_EQ(mkfifo(Path("out.wav").c_str(), 0644), 0);
  int status = -1;
  const std::string bytes = RenderIntoFifo(mDir, Path("out.wav"), {"render", "in.wav", "out.wav", "--gain", "30dB", "-q"},
                                           status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(S_ISFIFO(Examine(Path("out.wav")).st_mode)) << "the pipe was replaced";
  const Audio streamed = Decoded(bytes);
  const Audio reference = ReadAudio(Path("reference.wav"));
  EXPECT_EQ(streamed.info.format, reference.info.format);
  EXPECT_EQ(streamed.channels, reference.channels);
  fs::remove(Path("decoded.wav"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.wav", "out.wav", "reference.wav"}));
}

// Reproduction: as root, `corvale render in.wav /dev/null` replaced /dev/null with a regular
// file. Shown on a null device of the test's own (as root, who can make one; a user's render
// cannot replace /dev/null, so there the real one is used): it stays the device it was, for the
// audio and for --save-state alike, and the folder holds nothing new.
TEST_F(CliStreams, CharacterDeviceOutputIsWrittenNotReplaced)
{
  std::string device = "/dev/null";
  if (geteuid() == 0)
  {
    device = Path("null");
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  const struct stat before = Examine(device);
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  const std::vector<std::string> listing = Listing();

  const RunResult run = Corvale({"render", "in.wav", device, "--save-state", device});
  EXPECT_EQ(run.status, 0) << run.err;
  const struct stat after = Examine(device);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << device << " was replaced";
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Listing(), listing);
}

// A socket (or, for root, a block device) is neither a file to replace nor a stream to write:
// refused in one line, left as it was.
TEST_F(CliStreams, SocketOutputIsRefused)
{
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Path("out.wav");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const RunResult run = Corvale({"render", "in.wav", "out.wav"});
  close(sock);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_TRUE(Mentions(run.err, "out.wav") && Mentions(run.err, "socket")) << run.err;
  EXPECT_TRUE(S_ISSOCK(Examine(path).st_mode));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.wav", "out.wav", "reference.wav"}));
}

// Reproduction: `-` was a file of that name. It reads standard input and writes standard output,
// through pipes as well as redirections, and renders what the files render; the line about the
// render goes to standard error then, out of the audio's way. --save-state - writes the state
// there, and both at once are refused.
TEST_F(CliStreams, DashIsStandardInputAndOutput)
{
  const std::string tool = CORVALE_BINARY;
  const RunResult piped =
    clitest::Run("/bin/bash", {"-c", "set -o pipefail; cat in.wav | '" + tool + "' render - - --gain 30dB | cat > piped.wav"}, mDir);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(Lines(piped.err), 1u) << piped.err;
  EXPECT_TRUE(Mentions(piped.err, "wrote standard output")) << piped.err;
  const Audio reference = ReadAudio(Path("reference.wav"));
  EXPECT_EQ(ReadAudio(Path("piped.wav")).channels, reference.channels);

  const RunResult redirected =
    clitest::Run("/bin/bash", {"-c", "'" + tool + "' render - redirected.wav --gain 30dB -q < in.wav"}, mDir);
  ASSERT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_EQ(ReadBytes(Path("redirected.wav")), ReadBytes(Path("reference.wav")));

  const RunResult state = Corvale({"render", "in.wav", "file.wav", "--gain", "30dB", "-q", "--save-state", "-"});
  ASSERT_EQ(state.status, 0) << state.err;
  ASSERT_EQ(Corvale({"render", "in.wav", "file.wav", "--gain", "30dB", "-q", "--save-state", "state.bin"}).status, 0);
  EXPECT_EQ(state.out, ReadBytes(Path("state.bin")));

  const RunResult both = Corvale({"render", "in.wav", "-", "--save-state", "-"});
  EXPECT_EQ(both.status, 1);
  EXPECT_TRUE(Mentions(both.err, "--save-state -")) << both.err;
  EXPECT_EQ(both.out, "");

  const RunResult batch = Corvale({"render", "--out-dir", "batch", "in.wav", "-", "-q"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_TRUE(Mentions(batch.err, "standard input")) << batch.err;
  EXPECT_EQ(Listing("batch"), std::vector<std::string>{"in.wav"});
  EXPECT_FALSE(fs::exists(Path("-")));
}

// Reproduction: a successful render said nothing. Each file written gets one line: its name,
// length, format, peak and the latency; --quiet leaves them out; a batch has one per file.
TEST_F(CliStreams, EachFileWrittenIsReportedInOneLine)
{
  const RunResult single = Corvale({"render", "in.wav", "out.wav", "--gain", "30dB", "--oversampling"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(single.err, "");
  EXPECT_EQ(Lines(single.out), 1u) << single.out;
  for (const std::string part : {"wrote out.wav: ", "0.500 s (24000 frames at 48000 Hz)", "24 bit", "peak ", " dBFS",
                                 "latency 64 frames compensated"})
    EXPECT_TRUE(Mentions(single.out, part)) << "\"" << part << "\" missing from: " << single.out;
  const RunResult raw = Corvale({"render", "in.wav", "out.wav", "--oversampling", "--no-compensate-latency"});
  EXPECT_TRUE(Mentions(raw.out, "latency 64 frames not compensated")) << raw.out;

  EXPECT_EQ(Corvale({"render", "in.wav", "out.wav", "--quiet"}).out, "");

  const RunResult batch = Corvale({"render", "--out-dir", "batch", "-j", "2", "in.wav", "reference.wav"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(Lines(batch.out), 2u) << batch.out;
  EXPECT_TRUE(Mentions(batch.out, "wrote batch/in.wav: ") && Mentions(batch.out, "wrote batch/reference.wav: "))
    << batch.out;
}

// Reproduction: a batch's progress bar counted seconds of audio only. Watched on a terminal of
// its own, the bar of a three-file batch counts the files too.
TEST_F(CliStreams, BatchProgressCountsFiles)
{
  const std::vector<double> signal = TestSignal(48000 * 4, 0.01, 0.5, 1);
  for (const std::string name : {"a.wav", "b.wav", "c.wav"})
    WriteAudio(Path(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {signal});
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0)
  {
    if (chdir(mDir.c_str()) == 0)
      execl(CORVALE_BINARY, CORVALE_BINARY, "render", "--out-dir", "out", "-j", "1", "a.wav", "b.wav", "c.wav",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) // EIO once the tool has ended
    shown.append(buffer, static_cast<size_t>(n));
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_TRUE(Mentions(shown, "1/3 files") && Mentions(shown, "3/3 files")) << shown;
}

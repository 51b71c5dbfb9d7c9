// The renderer under the signals a user's shell sends: an interrupted, killed or limited render
// leaves no partial output and no temporary file, signals the user's shell ignores stay
// ignored, and a closed pipe or a file-size limit is a reported write error, not a silent death.

#include "CliHarness.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <iostream>
#include <thread>
#include <unistd.h>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

// Starts the tool in `dir` with `args`, stdin and stdout on /dev/null, stderr on `errFd` (or
// /dev/null), after `prepare` has run in the child: the inherited state under test.
pid_t Start(const std::string& dir, const std::vector<std::string>& args, const std::function<void()>& prepare = {},
            int errFd = -1)
{
  const std::string program = CORVALE_BINARY;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(errFd >= 0 ? errFd : devNull, STDERR_FILENO);
    if (prepare)
      prepare();
    if (chdir(dir.c_str()) == 0)
      execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid)
{
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// How many files the process has staged in `dir` right now: its descriptors that lead there
// to an unnamed file ("#inode (deleted)") or a hidden temporary.
int StagedFiles(pid_t pid, const std::string& dir)
{
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
  {
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(dir + "/", 0) == 0 &&
        (target.find(" (deleted)") != std::string::npos || target.find(".corvale-") != std::string::npos))
      ++count;
  }
  return count;
}

// Waits (up to 20 s) until `pid` has at least `files` files staged.
bool WaitUntilStaged(pid_t pid, const std::string& dir, int files = 1)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (StagedFiles(pid, dir) < files)
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ForceNamedTemporaries(bool named)
{
  if (named)
    setenv("CORVALE_NAMED_TEMPORARIES", "1", 1);
  else
    unsetenv("CORVALE_NAMED_TEMPORARIES");
}

const char* StagingName(bool named)
{
  return named ? "named" : "unnamed";
}

// A render that takes a second or more: one frame per block through the oversampled path.
const std::vector<std::string> kSlowRender = {"render", "long.wav", "out.wav", "--oversampling", "--block", "1", "-q"};

class CliSignals : public CliTest
{
protected:
  void WriteLong(const std::string& name, int seconds)
  {
    WriteAudio(Path(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(48000 * seconds, 0.01, 0.5, 1)});
  }
};

} // namespace

// Stopped mid-render by any of the terminating signals, the tool takes its temporary file with
// it and ends as the signal would, whichever way the file was staged.
TEST_F(CliSignals, TerminatingSignalLeavesNoFileBehind)
{
  WriteLong("long.wav", 30);
  for (const bool named : {false, true})
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    {
      SCOPED_TRACE(std::string(StagingName(named)) + " staging, signal " + strsignal(signalNumber));
      const pid_t pid = Start(mDir, kSlowRender, [&] { ForceNamedTemporaries(named); });
      const bool started = WaitUntilStaged(pid, mDir);
      kill(pid, signalNumber); // also when the wait failed: no render may outlive the test
      const int status = WaitFor(pid);
      ASSERT_TRUE(started) << "no staged file appeared";
      ASSERT_TRUE(WIFSIGNALED(status)) << "the render finished before it could be interrupted";
      EXPECT_EQ(WTERMSIG(status), signalNumber);
      EXPECT_EQ(Listing(), std::vector<std::string>{"long.wav"});
    }
}

// `nohup corvale render ...` and background jobs of a non-interactive shell start with SIGHUP
// or SIGINT ignored; the render must carry on through them and finish.
TEST_F(CliSignals, InheritedIgnoredSignalsStayIgnored)
{
  WriteLong("long.wav", 3);
  for (const int signalNumber : {SIGHUP, SIGINT})
  {
    SCOPED_TRACE(strsignal(signalNumber));
    // The slow render: a quick one may be done before its staged file is ever seen.
    const pid_t pid = Start(mDir, kSlowRender, [&] { signal(signalNumber, SIG_IGN); });
    const bool started = WaitUntilStaged(pid, mDir);
    kill(pid, signalNumber);
    const int status = WaitFor(pid);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAudio(Path("out.wav")).info.frames, 48000 * 3);
    fs::remove(Path("out.wav"));
  }
}

// A SIGINT to a batch of 200 renders at once, with more than 128 under way, removes every one of
// their hidden files, not just as many as a fixed table had room for.
TEST_F(CliSignals, InterruptedWideBatchLeavesNoFileBehind)
{
  constexpr int kInputs = 200;
  WriteLong("long.wav", 10);
  fs::create_directory(Path("in"));
  fs::create_directory(Path("out"));
  // Oversampled one frame a block, as slow as a render gets: with 200 of them sharing the cores,
  // none comes near its end before the last has started, however fast the machine or however
  // slowly the scheduler lets the threads get going.
  std::vector<std::string> args = {"render", "--out-dir", "out", "-j", std::to_string(kInputs),
                                   "--oversampling", "--block", "1", "-q"};
  for (int i = 0; i < kInputs; ++i)
  {
    const std::string name = "in/" + std::to_string(i) + ".wav";
    fs::create_hard_link(Path("long.wav"), Path(name));
    args.push_back(name);
  }
  const pid_t pid = Start(mDir, args, [] { ForceNamedTemporaries(true); });
  // On a machine saturated by other work the 200 threads take a while to get going: they queue
  // for the lock around libsndfile's open.
  auto staged = [&] {
    const std::vector<std::string> names = Listing("out");
    return std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.front() == '.'; });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (staged() < 129 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto under_way = staged(); // more than 128: more than a fixed table would hold
  kill(pid, SIGINT);
  const int status = WaitFor(pid);
  // Whatever the scheduler managed to start, the interrupt must leave nothing behind; the
  // count only says how hard this run pressed on the clean-up list.
  RecordProperty("staged_when_interrupted", static_cast<int>(under_way));
  if (under_way < 129)
    std::cerr << "note: only " << under_way << " renders were under way when interrupted\n";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended by itself before the interrupt, with exit status "
                                   << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  // Renders that finished before the interrupt keep their outputs, whole; nothing else stays.
  for (const std::string& name : Listing("out"))
  {
    EXPECT_NE(name.front(), '.') << "hidden file left behind: " << name;
    if (name.front() != '.')
    {
      EXPECT_EQ(ReadAudio(Path("out/" + name)).info.frames, 48000 * 10) << name;
    }
  }
}

// Messages into a pipe nobody reads any more (`corvale render ... 2>&1 | head`): a failed
// file's message and the warnings are lost, but every other render, the --save-state file and
// the exit status are as with a reader.
TEST_F(CliSignals, ClosedMessagePipeKillsNothing)
{
  const std::vector<double> signal = TestSignal(24000, 0.01, 0.5, 1);
  fs::create_directory(Path("out"));
  WriteText(Path("bad.wav"), "not audio\n");
  std::vector<std::string> args = {"render", "--out-dir", "out", "-j", "2", "--save-state", "saved.bin", "-q",
                                   "--hpf", "70Hz", "bad.wav"}; // --hpf without --filter warns too
  for (int i = 0; i < 6; ++i)
  {
    const std::string name = "in" + std::to_string(i) + ".wav";
    WriteAudio(Path(name), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {signal, signal});
    args.push_back(name);
  }
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  const pid_t pid = Start(mDir, args, {}, pipeFds[1]);
  close(pipeFds[1]);
  const int status = WaitFor(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1); // bad.wav failed
  EXPECT_EQ(Listing("out"), (std::vector<std::string>{"in0.wav", "in1.wav", "in2.wav", "in3.wav", "in4.wav", "in5.wav"}));
  EXPECT_TRUE(fs::exists(Path("saved.bin")));
}

// A file-size limit (ulimit -f) smaller than the output: a write error naming the file, exit 1,
// and neither the output nor a temporary file left.
TEST_F(CliSignals, FileSizeLimitIsAWriteErrorThatCleansUp)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(48000 * 2, 0.01, 0.5, 1)});
  for (const bool named : {false, true})
  {
    SCOPED_TRACE(StagingName(named));
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    const pid_t pid = Start(mDir, {"render", "in.wav", "out.wav", "--save-state", "saved.bin", "-q"},
                            [&] {
                              ForceNamedTemporaries(named);
                              const rlimit limit{100000, 100000};
                              setrlimit(RLIMIT_FSIZE, &limit);
                            },
                            errPipe[1]);
    close(errPipe[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;)
      err.append(buffer, static_cast<size_t>(n));
    close(errPipe[0]);
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("out.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.wav"});
  }
}

// SIGKILL cannot be caught: only the unnamed staging makes it safe. Killed at random moments, a
// single render and a batch with --save-state leave in the folder only the inputs, the files
// that were there before (whole, old or new) and outputs that are complete.
//
// Replacing a file that exists takes two system calls: the finished file is linked under a
// hidden name, then renamed over the old one. A kill between them leaves the old file in place
// and the whole new one under its hidden name. On an idle machine that window is microseconds
// wide and a random kill all but never lands in it; on a loaded one the link can wait that
// long for the file system's journal, and a kill that arrives meanwhile takes effect as the
// link returns. That one state is the window's and no other: the hidden file is the complete
// output and the destination still holds the old bytes.
TEST_F(CliSignals, KilledAtRandomMomentsLeavesNothingHalfDone)
{
  const std::vector<double> signal = TestSignal(48000 * 2, 0.01, 0.5, 1);
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {signal, signal});
  fs::create_directory(Path("ref"));
  fs::create_directory(Path("batch"));
  std::vector<std::string> batchInputs;
  for (int i = 0; i < 4; ++i)
  {
    batchInputs.push_back("in" + std::to_string(i) + ".wav");
    fs::copy_file(Path("in.wav"), Path(batchInputs.back()));
  }
  const std::vector<std::string> settings = {"--oversampling", "--block", "64", "-q", "--save-state"};

  // The complete results, and how long each command takes here.
  auto timed = [&](std::vector<std::string> args) {
    const auto begin = std::chrono::steady_clock::now();
    const RunResult result = Corvale(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };
  std::vector<std::string> single = {"render", "in.wav", "out.wav"};
  single.insert(single.end(), settings.begin(), settings.end());
  std::vector<std::string> batch = {"render", "--out-dir", "batch", "-j", "2"};
  batch.insert(batch.end(), settings.begin(), settings.end());
  const double singleSeconds = timed([&] {
    auto a = single;
    a.push_back("ref/saved.bin");
    a[2] = "ref/out.wav";
    return a;
  }());
  auto withInputs = [&](std::vector<std::string> args, const std::string& saved) {
    args.push_back(saved);
    args.insert(args.end(), batchInputs.begin(), batchInputs.end());
    return args;
  };
  std::vector<std::string> refBatch = withInputs(batch, "ref/saved.bin");
  refBatch[2] = "ref";
  const double batchSeconds = timed(refBatch);
  const std::string reference = ReadBytes(Path("ref/out.wav"));
  const std::string referenceState = ReadBytes(Path("ref/saved.bin"));
  const std::string old = "an earlier file the render replaces";

  std::mt19937 random(12);
  auto check = [&](const std::string& file, const std::string& complete, bool mayBeOld) {
    if (!fs::exists(Path(file)))
      return;
    const std::string bytes = ReadBytes(Path(file));
    EXPECT_TRUE(bytes == complete || (mayBeOld && bytes == old)) << file << " is " << bytes.size() << " bytes";
  };
  for (int trial = 0; trial < 24; ++trial)
  {
    const bool isBatch = trial % 2 == 1;
    const double seconds = isBatch ? batchSeconds : singleSeconds;
    const auto delay = std::chrono::microseconds(
      static_cast<long long>(std::uniform_real_distribution<double>(0.0, 1.1)(random) * seconds * 1e6));
    SCOPED_TRACE((isBatch ? "batch killed after " : "single render killed after ") +
                 std::to_string(delay.count()) + " us");
    if (!isBatch)
      WriteText(Path("out.wav"), old); // an existing output, replaced whole or not at all
    const pid_t pid = Start(mDir, isBatch ? withInputs(batch, "saved.bin") : [&] {
      auto a = single;
      a.push_back("saved.bin");
      return a;
    }());
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    WaitFor(pid);

    for (const std::string& name : Listing())
    {
      if (!isBatch && name.rfind(".out.wav.corvale-", 0) == 0)
      {
        EXPECT_EQ(ReadBytes(Path(name)) == reference, true) << name << " is not the complete output";
        EXPECT_EQ(ReadBytes(Path("out.wav")), old) << name << " was left although out.wav was replaced";
        fs::remove(Path(name));
        continue;
      }
      EXPECT_TRUE(name == "in.wav" || name == "ref" || name == "batch" || name == "out.wav" || name == "saved.bin" ||
                  name.rfind("in", 0) == 0)
        << "left behind: " << name;
    }
    for (const std::string& name : Listing("batch"))
    {
      EXPECT_EQ(name.front() == '.', false) << "left behind: batch/" << name;
      check("batch/" + name, reference, false);
    }
    check("out.wav", reference, true);
    check("saved.bin", referenceState, false);
    fs::remove(Path("saved.bin"));
    fs::remove(Path("out.wav"));
    for (const std::string& name : Listing("batch"))
      fs::remove(Path("batch/" + name));
  }
}

// Reproduction: a SIGKILL between linking a replacing render's file under its hidden name and the
// rename (or during a named staging) left that hidden file for good. The next run into the
// folder removes such leftovers, but never a hidden file a render under way holds: while one
// runs there, the leftovers wait for a later run.
TEST_F(CliSignals, LeftoversOfKilledRunsAreRemovedByTheNextRun)
{
  WriteLong("long.wav", 30);
  WriteAudio(Path("short.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(500, 0.01, 0.5, 1)});
  const std::string leftover = ".take.wav.corvale-Ab3dE9";
  WriteText(Path(leftover), "a whole take, left by a killed run");
  WriteText(Path(".notes.corvale-kept"), "not a name the renderer gives");

  const pid_t pid = Start(mDir, kSlowRender, [] { ForceNamedTemporaries(true); });
  const bool started = WaitUntilStaged(pid, mDir);
  std::string live;
  for (const std::string& name : Listing())
    if (name.rfind(".out.wav.corvale-", 0) == 0)
      live = name;
  const RunResult during = Corvale({"render", "short.wav", "during.wav", "-q"});
  const std::vector<std::string> listing = Listing();
  kill(pid, SIGTERM);
  WaitFor(pid);
  ASSERT_TRUE(started && !live.empty());
  EXPECT_EQ(during.status, 0) << during.err;
  EXPECT_NE(std::find(listing.begin(), listing.end(), live), listing.end()) << "the running render's file was taken";

  const RunResult after = Corvale({"render", "short.wav", "after.wav", "-q"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(Listing(), (std::vector<std::string>{".notes.corvale-kept", "after.wav", "during.wav", "long.wav", "short.wav"}));
}

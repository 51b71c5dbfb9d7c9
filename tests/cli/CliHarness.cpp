/*
 * Supports the command-line tests. Run forks the built tool with stdin on /dev/null and collects
 * its stdout, stderr and exit status. The audio helpers convert between per-channel double vectors
 * and libsndfile's interleaved frames. StateChunk builds raw chunk bytes, and TestSignal makes
 * repeatable input. CliTest creates a fresh temporary folder in SetUp and removes it in TearDown,
 * so Corvale, Path and Listing only work between those two calls.
 */
#include "CliHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace clitest {

RunResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir)
{
  int outPipe[2], errPipe[2];
  // If a pipe cannot be made, a default RunResult comes back, with status -1 and empty output.
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
    return {};
  // The argv entries point into program and args, which stay alive until execv; execv needs the
  // closing nullptr.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0)
  {
    // With stdin on /dev/null, a tool that reads its input sees end of file at once instead of
    // waiting.
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    // Exit 126 means chdir failed and 127 means execv returned, so a broken launch is not mistaken
    // for the tool's own status.
    if (chdir(workDir.c_str()) != 0)
      _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must close its write ends, or read would never return 0 and the loop below would
  // never end.
  close(outPipe[1]);
  close(errPipe[1]);

  // Both pipes are drained together, so a chatty child never blocks on a full one.
  RunResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  // A read of 0 (end of file) or an error closes that stream. The loop stops once both are closed
  // or poll fails.
  while (open > 0 && poll(fds, 2, -1) > 0)
    for (int i = 0; i < 2; ++i)
      if (fds[i].fd >= 0 && fds[i].revents != 0)
      {
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0)
          sinks[i]->append(buffer, static_cast<size_t>(n));
        else
        {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 reports 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void WriteAudio(const std::string& path, int format, int rate, const Channels& channels)
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(channels.size());
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  // Symmetric scaling, so that k / 32768 lands on k exactly.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The frame count comes from the first channel. Two channels of 3 frames are laid out as L0 R0
  // L1 R1 L2 R2, at index i * 2 + c.
  const size_t frames = channels.empty() ? 0 : channels[0].size();
  std::vector<double> interleaved(frames * channels.size());
  for (size_t c = 0; c < channels.size(); ++c)
    for (size_t i = 0; i < frames; ++i)
      interleaved[i * channels.size() + c] = channels[c][i];
  EXPECT_EQ(sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(frames)),
            static_cast<sf_count_t>(frames));
  sf_close(file);
}

Audio ReadAudio(const std::string& path)
{
  Audio audio;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
  if (!file)
  {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    audio.channels.assign(2, {}); // empty, but safe to index: the failure is already recorded
    return audio;
  }
  const size_t nch = static_cast<size_t>(audio.info.channels);
  std::vector<double> interleaved(static_cast<size_t>(audio.info.frames) * nch);
  const sf_count_t got = sf_readf_double(file, interleaved.data(), audio.info.frames);
  sf_close(file);
  EXPECT_EQ(got, audio.info.frames) << path;
  // The channels are sized by the frames actually read, so a short read gives shorter channels
  // after the failure is recorded.
  audio.channels.assign(nch, std::vector<double>(static_cast<size_t>(got)));
  for (size_t i = 0; i < static_cast<size_t>(got); ++i)
    for (size_t c = 0; c < nch; ++c)
      audio.channels[c][i] = interleaved[i * nch + c];
  return audio;
}

std::string ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteText(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

std::string StateChunk(const ParamValues& values, int32_t width, int32_t height, float scale)
{
  // Copied as they lie in memory: every machine the tests run on is little-endian.
  std::string bytes(12 + 8 * values.size(), '\0');
  std::memcpy(&bytes[0], &width, 4);
  std::memcpy(&bytes[4], &height, 4);
  std::memcpy(&bytes[8], &scale, 4);
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(&bytes[12 + 8 * i], &values[i], 8);
  return bytes;
}

std::vector<double> TestSignal(int frames, double frequencyPerSample, double level, unsigned seed)
{
  std::vector<double> signal(static_cast<size_t>(frames));
  unsigned state = seed;
  for (int i = 0; i < frames; ++i)
  {
    // Unsigned arithmetic wraps this step modulo 2^32. The top 24 bits divided by 2^24 fall in [0,
    // 1), so noise lies in [-0.5, 0.5) and the peak stays under 0.8 + 0.1 = 0.9 of level.
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    signal[static_cast<size_t>(i)] = level * (0.8 * std::sin(6.283185307179586 * frequencyPerSample * i) + 0.2 * noise);
  }
  return signal;
}

void CliTest::SetUp()
{
  std::string pattern = (fs::temp_directory_path() / "corvale-cli-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the string's own buffer, so pattern then holds the created
  // folder's name.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mDir = pattern;
}

void CliTest::TearDown()
{
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  fs::remove_all(mDir, ec);
}

RunResult CliTest::Corvale(const std::vector<std::string>& args) const
{
  // Relative names in args resolve inside this test's folder, because it is the child's working
  // directory.
  return clitest::Run(CORVALE_BINARY, args, mDir);
}

std::vector<std::string> CliTest::Listing(const std::string& sub) const
{
  std::vector<std::string> names;
  // An empty sub lists mDir itself. The names are sorted so that comparisons do not depend on
  // directory order.
  for (const auto& entry : fs::directory_iterator(sub.empty() ? mDir : Path(sub)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace clitest

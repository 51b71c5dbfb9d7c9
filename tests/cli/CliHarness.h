// What the command-line tests share: a fresh folder per test, running the built tool in it,
// and writing and reading audio files with libsndfile.
#pragma once

#include <sndfile.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clitest {

struct RunResult
{
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `workDir`, stdin empty, capturing stdout and stderr.
RunResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);

using Channels = std::vector<std::vector<double>>;

struct Audio
{
  SF_INFO info{};
  Channels channels;
};

// Writes `channels` (all the same length) in `format`; integer formats get the values exactly
// when they are multiples of one step.
void WriteAudio(const std::string& path, int format, int rate, const Channels& channels);
Audio ReadAudio(const std::string& path);
std::string ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// A test signal: a sine with deterministic noise, peak below `level`.
std::vector<double> TestSignal(int frames, double frequencyPerSample, double level, unsigned seed);

// Each test gets its own empty folder, removed afterwards.
class CliTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  RunResult Corvale(const std::vector<std::string>& args) const;
  // Names in the folder (not recursive), sorted; hidden files included.
  std::vector<std::string> Listing(const std::string& sub = "") const;

  std::string mDir;
};

} // namespace clitest

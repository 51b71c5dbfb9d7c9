// What the command-line tests share: a fresh folder per test, running the built tool in it,
// and writing and reading audio files with libsndfile.
#pragma once

#include <sndfile.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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

// The nine parameter values of a state chunk, in index order.
using ParamValues = std::array<double, 9>;
// What a fresh instance holds: 0dB gain step, the amplifier in, everything else off.
constexpr ParamValues kDefaultValues = {4, 0, 0, 0, 0, 1, 0, 0, 0};
// The bytes of a state chunk as the plug-in lays it out: the editor's int32 width, int32
// height and float32 scale, then the values as doubles, all little-endian.
std::string StateChunk(const ParamValues& values, int32_t width = 0, int32_t height = 0, float scale = 0.0f);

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

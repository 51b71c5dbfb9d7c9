// The command-line tool's processing calls under the sanitizer: `corvale` of the real-time
// build has its host render call and its --float64 buffer processing wrapped in real-time
// scopes (CliProcessingCalls.cpp), so a render that made an unsafe call inside one would end
// with a report. Each render takes an automation file that changes every parameter every block.

#include "CliHarness.h"
#include "Workload.h"
#include "plugin/Parameters.h"

#include <cmath>
#include <sstream>

using namespace clitest;

namespace {

struct CliCase
{
  const char* name;
  int channels;
  int frames;
  int block;
  std::vector<std::string> extra; // more render options
};

// Failures name the case, not its bytes.
void PrintTo(const CliCase& c, std::ostream* os)
{
  *os << c.name;
}

const CliCase kCliCases[] = {
  {"SingleFrameBlocks", 2, 3000, 1, {}},
  {"ShortBlocks", 2, 48000, 64, {}},
  {"LongBlocksMono", 1, 96000, 4096, {}},
  {"ExactDoubles", 2, 48000, 512, {"--float64"}},
  {"CompensatedLatency", 2, 48000, 333, {"--compensate-latency"}},
};

// Every parameter, every block, by its option name: the stepped ones on their steps (the tool
// refuses a value between them), the output trim anywhere in its range.
std::string EveryParameterEveryBlock(int blocks, unsigned seed)
{
  rtstage::Workload workload(seed);
  std::ostringstream text;
  for (int block = 0; block < blocks; ++block)
    for (const corvale::ParamRow& row : corvale::kParams)
    {
      const double value = workload.Value(row.min, row.max);
      text << block << ',' << row.option << ',' << (row.kind == iplug::IParam::kTypeInt ? std::round(value) : value)
           << '\n';
    }
  return text.str();
}

class RealtimeCli : public CliTest, public ::testing::WithParamInterface<CliCase>
{
};

class RealtimeCliBatch : public CliTest
{
};

TEST_P(RealtimeCli, RenderMakesNoUnsafeCall)
{
  const CliCase& c = GetParam();
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000,
             Channels(static_cast<size_t>(c.channels), TestSignal(c.frames, 0.01, 0.5, 1)));
  // The renders that catch up with the latency run a few blocks past the input's end.
  WriteText(Path("auto.txt"), EveryParameterEveryBlock(c.frames / c.block + 4, 5));
  std::vector<std::string> args = {"render", "in.wav", "out.wav", "--block", std::to_string(c.block),
                                   "--automation", "auto.txt", "--quiet"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const RunResult result = Corvale(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("Real-time violation"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Renders, RealtimeCli, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// A batch renders its files on worker threads, each with its own processing calls.
TEST_F(RealtimeCliBatch, RenderMakesNoUnsafeCall)
{
  std::vector<std::string> args = {"render", "--out-dir", "out", "-j", "2", "--block", "128", "--automation",
                                   "auto.txt", "--quiet"};
  for (int file = 0; file < 3; ++file)
  {
    const std::string name = "in" + std::to_string(file) + ".wav";
    WriteAudio(Path(name), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, {TestSignal(20000, 0.02, 0.5, file)});
    args.push_back(name);
  }
  WriteText(Path("auto.txt"), EveryParameterEveryBlock(20000 / 128 + 4, 6));
  const RunResult result = Corvale(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("Real-time violation"), std::string::npos) << result.err;
}

} // namespace

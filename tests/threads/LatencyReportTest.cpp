// The latency reported after a block is the delay the chain gave that very block, while a host
// thread keeps switching the setting that causes it. Each block carries one click; where its
// peak comes out shows which path the block ran through, and the report must say the same.

#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 256;
constexpr int kClickAt = 32;

struct Case
{
  const char* name;
  int param;     // switched between 0 and `on`
  double on;
  int latency;   // what the switched-in path adds
  double settings[corvale::kNumParams];
};

// Gain step 0 keeps the click clear of the saturation; the preamp is in for the oversampled
// path to count, the filter section in for the low-pass path to.
const Case kCases[] = {
  {"oversampling", corvale::kOversampling, 1.0, 64, {0, 0, 0, 0, 0, 1, 0, 0, 0}},
  {"low-pass", corvale::kLpf, 1.0, 17, {0, 0, 0, 0, 1, 1, 0, 0, 0}},
};

struct Block
{
  std::vector<double> in[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
  std::vector<double> out[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
};

// Processes one block with a click at kClickAt and answers how far behind it the output peaks.
int ClickDelay(Corvale& plug, Block& b)
{
  for (int c = 0; c < 2; ++c)
  {
    std::fill(b.in[c].begin(), b.in[c].end(), 0.0);
    b.in[c][kClickAt] = 0.25;
  }
  double* ins[2] = {b.in[0].data(), b.in[1].data()};
  double* outs[2] = {b.out[0].data(), b.out[1].data()};
  plug.ProcessBlock(ins, outs, kBlock);
  int peak = 0;
  for (int i = 1; i < kBlock; ++i)
    if (std::fabs(b.out[0][i]) > std::fabs(b.out[0][peak]))
      peak = i;
  return peak - kClickAt;
}

void Apply(Corvale& plug, int param, double value)
{
  plug.GetParam(param)->Set(value);
  plug.OnParamChange(param);
}

class LatencyReport : public ::testing::TestWithParam<Case>
{
protected:
  void SetUp() override
  {
    plug.SetSampleRate(48000.0);
    for (int i = 0; i < corvale::kNumParams; ++i)
      Apply(plug, i, GetParam().settings[i]);
    plug.OnReset();
  }
  // The path a block went through, told by its click: the switched-in path delays the peak by
  // at least half its latency, the other by less.
  bool RanSwitchedIn(int delay) const { return delay >= GetParam().latency / 2; }

  Corvale plug{iplug::InstanceInfo{}};
};

TEST_P(LatencyReport, SteadySettingsShowTheirDelayInTheClick)
{
  Block b;
  for (const double value : {0.0, GetParam().on, 0.0})
  {
    Apply(plug, GetParam().param, value);
    for (int i = 0; i < 4; ++i)
    {
      const int delay = ClickDelay(plug, b);
      EXPECT_EQ(RanSwitchedIn(delay), value != 0.0) << "peak " << delay << " after the click";
      EXPECT_EQ(plug.GetLatency(), value != 0.0 ? GetParam().latency : 0);
    }
  }
}

TEST_P(LatencyReport, EveryBlockReportsTheDelayItRanWithWhileAHostThreadSwitches)
{
  std::atomic<bool> stop{false};
  std::thread host([&] {
    // Switches at random moments, so that switches land inside blocks as often as between.
    unsigned seed = 7;
    bool on = false;
    while (!stop.load())
    {
      on = !on;
      Apply(plug, GetParam().param, on ? GetParam().on : 0.0);
      seed = seed * 1103515245u + 12345u;
      for (unsigned spin = (seed >> 16) % 2000; spin > 0; --spin)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  });

  Block b;
  int blocks[2] = {0, 0};
  int wrongReports = 0;
  for (int i = 0; i < 2000; ++i)
  {
    const bool switchedIn = RanSwitchedIn(ClickDelay(plug, b));
    ++blocks[switchedIn];
    if (plug.GetLatency() != (switchedIn ? GetParam().latency : 0))
      ++wrongReports;
  }
  stop.store(true);
  host.join();
  EXPECT_EQ(wrongReports, 0) << "blocks whose report did not match the path they ran through";
  EXPECT_GT(blocks[0], 0);
  EXPECT_GT(blocks[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, LatencyReport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name[0] == 'o' ? std::string("Oversampling") : std::string("Lowpass");
                         });

} // namespace

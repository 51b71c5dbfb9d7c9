// Changes of one parameter delivered from two host threads at once, the way hosts do it
// (automation playback and a control surface): once both are in, the parameter and the
// processing state derived from it must agree, whichever store came last.

#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ConcurrentChanges, TheParameterAndTheProcessingNeverDisagreeAfterTheLastChange)
{
  Corvale plug{iplug::InstanceInfo{}};
  plug.GetParam(corvale::kFilterBypass)->Set(1);
  plug.OnParamChange(corvale::kFilterBypass);

  constexpr int kTrials = 2000;
  // Each trial both threads wait at the line, then set and announce opposite values of the
  // same parameter at the same moment; the main thread checks once both are done.
  std::atomic<int> started{0}, finished{0}, checked{0};
  auto waitFor = [](const std::atomic<int>& count, int target) {
    while (count.load() < target)
      std::this_thread::yield();
  };
  auto host = [&](int side) {
    for (int trial = 0; trial < kTrials; ++trial)
    {
      waitFor(checked, trial);
      started.fetch_add(1);
      while (started.load() < 2 * (trial + 1))
      {
      }
      const int param = trial % 2 == 0 ? corvale::kOversampling : corvale::kLpf;
      const double on = param == corvale::kOversampling ? 1.0 : 3.0;
      const double value = (side == (trial / 2) % 2) ? on : 0.0;
      plug.GetParam(param)->Set(value);
      plug.OnParamChange(param);
      finished.fetch_add(1);
    }
  };

  int disagreements = 0;
  std::thread a(host, 0), b(host, 1);
  for (int trial = 0; trial < kTrials; ++trial)
  {
    waitFor(finished, 2 * (trial + 1));
    const int expected = (plug.GetParam(corvale::kOversampling)->Value() == 1.0 ? 64 : 0) +
                         (plug.GetParam(corvale::kLpf)->Value() != 0.0 ? 17 : 0);
    if (plug.CurrentLatency() != expected)
      ++disagreements;
    checked.fetch_add(1);
  }
  a.join();
  b.join();
  EXPECT_EQ(disagreements, 0) << "trials where the processing kept a value the parameter no longer holds";
}

} // namespace

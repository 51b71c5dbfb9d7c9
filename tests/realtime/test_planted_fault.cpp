// The stage catches what it is there to catch: the same CLAP run as Corvale's, through the same
// host, on a test-only fixture plug-in (FaultPlugin.cpp) that from its tenth block makes one
// unsafe call inside `process`. The run ends with the sanitizer's report naming the call; the
// fixture's clean variant runs to the end.

#include "Drives.h"
#include "tests/support/RealtimeScope.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct FaultCase
{
  const char* id;
  const char* call; // what the report names
};

void PrintTo(const FaultCase& fault, std::ostream* os)
{
  *os << fault.id;
}

const FaultCase kFaults[] = {
  {"fault.allocates", "malloc"},
  {"fault.locks", "pthread_mutex_lock"},
  {"fault.sleeps", "usleep"},
};

constexpr long kFaultBlocks = 100;

void RunFixture(const char* id)
{
  claphost::ClapPlugin plugin(CORVALE_FAULT_PLUGIN, id);
  plugin.Activate(48000.0, rtstage::kMaxBlock);
  rtstage::DriveClap(plugin, 4, kFaultBlocks);
  plugin.Deactivate();
}

bool EndedUnsuccessfully(int status)
{
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class PlantedFault : public ::testing::TestWithParam<FaultCase>
{
protected:
  void SetUp() override
  {
    if (!testsupport::RealtimeChecked())
      GTEST_SKIP() << "not linked with the RealtimeSanitizer runtime (configure with -DCORVALE_RTSAN=ON)";
  }
};

TEST_P(PlantedFault, EndsTheRunWithAReportNamingTheCall)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunFixture(GetParam().id), EndedUnsuccessfully,
              std::string("Real-time violation: intercepted call to real-time unsafe function `") + GetParam().call +
                "` in real-time context");
}

INSTANTIATE_TEST_SUITE_P(Fixture, PlantedFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.call);
                         });

TEST(PlantedFaultControl, TheFixtureWithoutAFaultRunsToTheEnd)
{
  RunFixture("fault.none");
}

} // namespace

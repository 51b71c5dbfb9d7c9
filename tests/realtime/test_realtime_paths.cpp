// Every processing path our test hosts drive, run the way the real-time stage runs them: in a
// program carrying the RealtimeSanitizer runtime, with each processing call in a real-time scope
// (tests/support/RealtimeScope.h), where any allocation, lock, wait or blocking call made
// inside ends the program with a report. Each run changes every control every block, sends
// blocks of 0 to the maximum frames, toggles the host bypass, crosses every latency and restores
// saved states, on the LV2 `run`, the CLAP `process` and the module's render callback.

#include "Drives.h"
#include "tests/module/ModuleHost.h"
#include "tests/support/RealtimeScope.h"

#include "platform/aax/AAX_Chunk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

using rtstage::kBlocks;
using rtstage::kEveryLatency;
using rtstage::kMaxBlock;

struct Format
{
  const char* name;
  const char* lv2Bundle; // in the plug-in folder
  const char* lv2Uri;
  const char* clapFile;
  const char* clapId;
};

void PrintTo(const Format& format, std::ostream* os)
{
  *os << format.name;
}

const Format kFormats[] = {
  {"Stereo", "Corvale.lv2", "urn:veltmark:corvale", "Corvale.clap", "com.veltmark.corvale"},
  {"Mono", "CorvaleMono.lv2", "urn:veltmark:corvale-mono", "CorvaleMono.clap", "com.veltmark.corvale-mono"},
};

std::string PluginPath(const char* name)
{
  return std::string(CORVALE_PLUGIN_DIR) + "/" + name;
}

class RealtimePaths : public ::testing::TestWithParam<Format>
{
protected:
  void SetUp() override
  {
    if (!testsupport::RealtimeChecked())
      GTEST_SKIP() << "not linked with the RealtimeSanitizer runtime (configure with -DCORVALE_RTSAN=ON)";
  }
};

TEST_P(RealtimePaths, Lv2RunMakesNoUnsafeCall)
{
  const lv2host::Lv2World world({PluginPath(GetParam().lv2Bundle)});
  lv2host::Lv2Plugin plugin(world, GetParam().lv2Uri, 48000.0, kMaxBlock, 512);
  plugin.Activate();
  const rtstage::RunSeen seen = rtstage::DriveLv2(plugin, 1);
  plugin.Deactivate();
  EXPECT_EQ(seen.latencies, kEveryLatency);
  EXPECT_GT(seen.restores, 0);
}

TEST_P(RealtimePaths, ClapProcessMakesNoUnsafeCall)
{
  claphost::ClapPlugin plugin(PluginPath(GetParam().clapFile), GetParam().clapId);
  plugin.Activate(48000.0, kMaxBlock);
  const rtstage::RunSeen seen = rtstage::DriveClap(plugin, 2);
  plugin.Deactivate();
  EXPECT_EQ(seen.latencies, kEveryLatency);
  EXPECT_GT(seen.restores, 0);
  EXPECT_GT(seen.restartRequests, 0) << "the latency changes reached the host";
}

INSTANTIATE_TEST_SUITE_P(Layouts, RealtimePaths, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// The module through its exports alone: the host's automation of every parameter and of the
// master bypass before each render callback, while another thread saves and restores the state
// chunk as a host's session thread may at any time.
class RealtimeModule : public moduletest::ModuleHost
{
protected:
  void SetUp() override
  {
    if (!testsupport::RealtimeChecked())
      GTEST_SKIP() << "not linked with the RealtimeSanitizer runtime (configure with -DCORVALE_RTSAN=ON)";
    ModuleHost::SetUp();
  }
};

TEST_F(RealtimeModule, RenderCallbackMakesNoUnsafeCall)
{
  const char* const ids[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"}; // the master bypass, then ours
  for (int layout : {0, 1})
  {
    SCOPED_TRACE(layout == 0 ? "mono" : "stereo");
    moduletest::HostedInstance instance = Instantiate(layout);
    int32_t chunkID = 0;
    ASSERT_EQ(instance.effect->GetChunkIDFromIndex(0, &chunkID), AAX_SUCCESS);
    rtstage::Buffers buffers(instance.channels, instance.channels);
    rtstage::Workload workload(3);

    std::atomic<bool> stop{false};
    std::atomic<long> restores{0};
    std::thread session([&] {
      std::vector<std::vector<unsigned char>> saved;
      while (!stop.load())
      {
        saved.push_back(instance.Chunk());
        if (saved.size() < 4)
          continue;
        AAX_CChunkRecord record(saved.front().size());
        record.SetChunkID(chunkID);
        record.SetSize(static_cast<int32_t>(saved.front().size()));
        std::copy(saved.front().begin(), saved.front().end(), record.Data());
        EXPECT_EQ(instance.effect->SetChunk(chunkID, &record), AAX_SUCCESS);
        saved.erase(saved.begin());
        restores.fetch_add(1);
      }
    });
    for (long block = 0; block < kBlocks; ++block)
    {
      for (const char* id : ids)
        instance.effect->UpdateParameterNormalizedValue(id, workload.Value(0.0, 1.0));
      int32_t changes = 0;
      instance.effect->GetNumberOfChanges(&changes);
      instance.context->Render(buffers.Inputs(), buffers.Outputs(), workload.Frames(block), changes);
    }
    stop.store(true);
    session.join();
    EXPECT_GT(restores.load(), 0);
    const std::vector<int32_t>& reports = instance.host->latencyReports;
    EXPECT_EQ(std::set<int>(reports.begin(), reports.end()), kEveryLatency);
  }
}

} // namespace

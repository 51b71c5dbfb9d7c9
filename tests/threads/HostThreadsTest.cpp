// A busy session on the module's binding: an audio thread renders through the processing
// callback, two host threads automate every parameter (automation playback and a control
// surface), the editor thread makes gestures and drains its queue as its timer does, and a
// fifth thread saves and restores the state chunk, all at once. Hosts answer the editor's
// set-value requests either later from a thread of their own or at once on the calling thread.
// Afterwards nothing may hang, and the parameters, the host's copies, the editor, the saved
// chunk and a fresh instance restored from that chunk must all agree.

#include "ThreadedInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace threadtest;

// The open editor: what its controls show last, per parameter. The editor's timer shows queued
// host changes and restored values on the editor thread.
class SharedEditorView final : public iplug::IEditorView
{
public:
  int GetEditorWidth() const override { return 575; }
  int GetEditorHeight() const override { return 333; }
  float GetEditorScale() const override { return 1.0f; }
  void ResizeEditor(int, int, float) override {}
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue) override
  {
    if (paramIdx >= 0 && paramIdx < corvale::kNumParams)
      shown[paramIdx].store(normalizedValue);
  }

  std::atomic<double> shown[corvale::kNumParams] = {};
};

void FillNoise(std::minstd_rand& random, std::vector<float>* block)
{
  std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
  for (int c = 0; c < kChannels; ++c)
    for (float& s : block[c])
      s = sample(random);
}

struct SessionCounts
{
  std::atomic<long> blocks{0};
  std::atomic<long> updates{0};
  std::atomic<long> gestures{0};
  std::atomic<long> restores{0};
  std::atomic<long> nonFinite{0};
};

// Runs the five threads for `duration` on `instance`.
void RunSession(Instance& instance, std::chrono::milliseconds duration, SessionCounts& counts)
{
  std::atomic<bool> stop{false};
  Corvale& plug = instance.Plug();

  std::thread audio([&] {
    std::minstd_rand random(1);
    std::vector<float> in[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    while (!stop.load())
    {
      FillNoise(random, in);
      instance.Render(in, out);
      for (int c = 0; c < kChannels; ++c)
        for (float s : out[c])
          if (!std::isfinite(s))
            counts.nonFinite.fetch_add(1);
      counts.blocks.fetch_add(1);
    }
  });

  auto automation = [&](unsigned seed) {
    std::minstd_rand random(seed);
    std::uniform_int_distribution<size_t> which(0, std::size(kIDs) - 1);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    while (!stop.load())
    {
      // The master bypass is automated too, though rarely switched on.
      const size_t slot = which(random);
      const double n = slot == 0 ? (value(random) < 0.1 ? 1.0 : 0.0) : value(random);
      EXPECT_EQ(instance.effect.UpdateParameterNormalizedValue(kIDs[slot], n), AAX_SUCCESS);
      instance.host.AnswerRequests();
      counts.updates.fetch_add(1);
    }
  };
  std::thread playback(automation, 2u), surface(automation, 3u);

  std::thread editor([&] {
    std::minstd_rand random(4);
    std::uniform_int_distribution<int> which(0, corvale::kNumParams - 1);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    while (!stop.load())
    {
      const int param = which(random);
      plug.BeginInformHostOfParamChange(param);
      for (int step = 0; step < 4; ++step)
        plug.SendParameterValueFromUI(param, value(random));
      plug.EndInformHostOfParamChange(param);
      plug.DrainParamChangesForEditor();
      counts.gestures.fetch_add(1);
    }
  });

  std::thread chunks([&] {
    // Restores a chunk saved a few rounds before, so that restoring changes values.
    std::vector<std::vector<unsigned char>> saved;
    while (!stop.load())
    {
      uint32_t size = 0;
      EXPECT_EQ(instance.effect.GetChunkSize(kChunkID, &size), AAX_SUCCESS);
      EXPECT_EQ(size, 84u);
      saved.push_back(instance.Chunk());
      EXPECT_EQ(saved.back().size(), 84u);
      if (saved.size() >= 4)
      {
        instance.Restore(saved.front());
        saved.erase(saved.begin());
        counts.restores.fetch_add(1);
      }
    }
  });

  std::this_thread::sleep_for(duration);
  stop.store(true);
  for (std::thread* t : {&audio, &playback, &surface, &editor, &chunks})
    t->join();
}

// The nine values as the chunk stores them, after the editor's 12 bytes.
std::vector<double> ChunkValues(const std::vector<unsigned char>& chunk)
{
  std::vector<double> values(corvale::kNumParams);
  std::memcpy(values.data(), chunk.data() + 12, values.size() * sizeof(double));
  return values;
}

std::vector<double> ParamValues(Corvale& plug)
{
  std::vector<double> values;
  for (int i = 0; i < corvale::kNumParams; ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}

// The largest difference between the two instances over the last block of two seconds of the
// same noise, rendered from a reset of both. A reset snaps the glides but keeps the filters'
// histories (clearing them would click), so the survivor's history from the session fades out
// over the first few hundred milliseconds; what can remain is a rare last-bit difference in a
// slow section. Settings that disagreed would differ by many orders of magnitude more.
float RenderedDifference(Instance& a, Instance& b)
{
  a.Plug().OnReset();
  b.Plug().OnReset();
  std::minstd_rand random(5);
  std::vector<float> in[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  std::vector<float> outA[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  std::vector<float> outB[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  for (int block = 0; block < 2 * static_cast<int>(kRate) / kBlock; ++block)
  {
    FillNoise(random, in);
    a.Render(in, outA);
    b.Render(in, outB);
  }
  float largest = 0.0f;
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < kBlock; ++i)
      largest = std::max(largest, std::fabs(outA[c][i] - outB[c][i]));
  return largest;
}

class HostThreads : public ::testing::TestWithParam<Answer>
{
};

TEST_P(HostThreads, FiveThreadsLeaveParametersChunkAndProcessingAgreeing)
{
  Instance survivor(GetParam());
  SharedEditorView view;
  survivor.Plug().OnEditorOpened(view);
  SessionCounts counts;
  {
    const Watchdog watchdog(std::chrono::seconds(60));
    RunSession(survivor, std::chrono::milliseconds(2000), counts);
  }
  EXPECT_GT(counts.blocks.load(), 0);
  EXPECT_GT(counts.updates.load(), 0);
  EXPECT_GT(counts.gestures.load(), 0);
  EXPECT_GT(counts.restores.load(), 0);
  EXPECT_EQ(counts.nonFinite.load(), 0);
  EXPECT_EQ(survivor.host.touches.load(), survivor.host.releases.load()) << "every gesture ended";

  // The host answers what still waits, switches the bypass off, and the editor catches up.
  survivor.host.AnswerRequests();
  ASSERT_EQ(survivor.effect.UpdateParameterNormalizedValue("", 0.0), AAX_SUCCESS);
  survivor.Plug().DrainParamChangesForEditor();

  Corvale& plug = survivor.Plug();
  const std::vector<double> values = ParamValues(plug);
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    double hostCopy = -1.0;
    ASSERT_EQ(survivor.effect.GetParameterNormalizedValue(kIDs[i + 1], &hostCopy), AAX_SUCCESS);
    EXPECT_EQ(hostCopy, plug.GetParam(i)->GetNormalized()) << "the host's copy of parameter " << i;
  }
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(view.shown[i].load(), plug.GetParam(i)->GetNormalized()) << "the editor shows parameter " << i;
  const std::vector<unsigned char> chunk = survivor.Chunk();
  ASSERT_EQ(chunk.size(), 84u);
  EXPECT_EQ(ChunkValues(chunk), values) << "the saved chunk holds the parameters' values";

  survivor.Plug().OnEditorClosed();

  Instance fresh(Answer::AtOnce);
  fresh.Restore(chunk);
  EXPECT_EQ(ParamValues(fresh.Plug()), values);
  EXPECT_EQ(fresh.Chunk(), chunk) << "saving the restored state gives the same bytes";

  // Output near ±6: 1e-5 is a few steps of its last bit, and the smallest change of any
  // setting moves it far more.
  EXPECT_LE(RenderedDifference(survivor, fresh), 1e-5f) << "the processing follows the parameters";
  EXPECT_EQ(survivor.host.latency.load(), fresh.host.latency.load()) << "both report the same latency";
  EXPECT_EQ(plug.CurrentLatency(), fresh.Plug().CurrentLatency());

  std::printf("%ld blocks, %ld host updates, %ld gestures, %ld restores\n", counts.blocks.load(),
              counts.updates.load(), counts.gestures.load(), counts.restores.load());
}

INSTANTIATE_TEST_SUITE_P(Answers, HostThreads, ::testing::Values(Answer::Later, Answer::AtOnce),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           return info.param == Answer::Later ? "HostAnswersLater" : "HostAnswersAtOnce";
                         });

} // namespace

// An instance on the module's binding as the thread tests drive it: its host, whose calls may
// arrive on any thread, several at once, and which answers the editor's set-value requests
// either later from a thread of its own or at once on the calling thread; the instance made
// and initialised as the module's factory does; and a watchdog that fails a hung run.
#pragma once

#include "platform/AAX_CIPlugParameters.h"
#include "platform/IPlugAAXRenderCallback.h"
#include "plugin/Corvale.h"
#include "tests/support/RealtimeScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace threadtest {

using iplug::AAX_CIPlugParameters;

constexpr float kRate = 48000.0f;
constexpr int kChannels = 2;
constexpr int kBlock = 256;
constexpr int32_t kChunkID = 0x43564C31; // 'CVL1'
const char* const kIDs[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"}; // bypass, then 0 .. 8

enum class Answer
{
  Later,  // the host applies a request from its own thread some time after
  AtOnce, // the host applies it inside the request, on the requesting thread
};

// The host side of one instance. Every call may arrive on any thread, several at once.
class ThreadedHost final : public AAX_IInstanceController, public AAX_IAutomationDelegate
{
public:
  explicit ThreadedHost(Answer answer) : mAnswer(answer) {}
  void Attach(AAX_IEffectParameters* effect) { mEffect = effect; }

  AAX_Result GetSampleRate(float* sampleRate) const override
  {
    *sampleRate = kRate;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t samples) override
  {
    latency.store(samples);
    return AAX_SUCCESS;
  }
  AAX_Result GetInputStemFormat(int32_t* format) const override
  {
    *format = 0x00010002; // stereo
    return AAX_SUCCESS;
  }
  AAX_Result GetOutputStemFormat(int32_t* format) const override { return GetInputStemFormat(format); }
  AAX_Result TouchParameter(const std::string&) override
  {
    touches.fetch_add(1);
    return AAX_SUCCESS;
  }
  AAX_Result ReleaseParameter(const std::string&) override
  {
    releases.fetch_add(1);
    return AAX_SUCCESS;
  }
  AAX_Result PostSetValueRequest(const std::string& id, double normalizedValue) override
  {
    if (mAnswer == Answer::AtOnce)
      return mEffect->UpdateParameterNormalizedValue(id, normalizedValue);
    // The newest request per parameter waits for a host thread.
    const size_t slot = static_cast<size_t>(std::atoi(id.c_str()));
    mRequested[slot].store(normalizedValue);
    mWaiting[slot].store(true);
    return AAX_SUCCESS;
  }

  // A host thread applies the requests that wait.
  void AnswerRequests()
  {
    for (size_t slot = 0; slot < std::size(kIDs); ++slot)
      if (mWaiting[slot].exchange(false))
        mEffect->UpdateParameterNormalizedValue(kIDs[slot], mRequested[slot].load());
  }

  std::atomic<int32_t> latency{0};
  std::atomic<int> touches{0};
  std::atomic<int> releases{0};

private:
  Answer mAnswer;
  AAX_IEffectParameters* mEffect = nullptr;
  std::atomic<double> mRequested[std::size(kIDs)] = {};
  std::atomic<bool> mWaiting[std::size(kIDs)] = {};
};

// An instance as the module's factory makes it, initialised by its host, with a context record
// for the processing callback.
struct Instance
{
  explicit Instance(Answer answer)
    : host(answer)
    , effect(std::make_unique<Corvale>(iplug::InstanceInfo{}))
  {
    host.Attach(&effect);
    EXPECT_EQ(effect.Initialize(&host, &host), AAX_SUCCESS);
    EXPECT_EQ(effect.ResetFieldData(kAAX_Field_PrivateData, &privateData, sizeof privateData), AAX_SUCCESS);
    record.mAudioInputs = inputs;
    record.mAudioOutputs = outputs;
    record.mNumSamples = &numSamples;
    record.mPrivateData = &privateData;
    record.mCurrentStateNum = &stateNum;
  }

  Corvale& Plug() { return static_cast<Corvale&>(effect.Plug()); }

  // One processing call at the host's current state.
  void Render(const std::vector<float>* in, std::vector<float>* out)
  {
    for (int c = 0; c < kChannels; ++c)
    {
      inputs[c] = const_cast<float*>(in[c].data());
      outputs[c] = out[c].data();
    }
    numSamples = static_cast<int32_t>(in[0].size());
    int32_t changes = 0;
    effect.GetNumberOfChanges(&changes);
    stateNum = changes;
    AAX_SIPlugRenderInfo* batch[] = {&record};
    const testsupport::RealtimeScope realtime;
    iplug::IPlugAAXRenderCallback(batch, batch + 1);
  }

  std::vector<unsigned char> Chunk()
  {
    AAX_CChunkRecord chunk;
    EXPECT_EQ(effect.GetChunk(kChunkID, &chunk), AAX_SUCCESS);
    return chunk.DataBytes();
  }
  void Restore(const std::vector<unsigned char>& data)
  {
    AAX_CChunkRecord chunk(data.size());
    chunk.SetChunkID(kChunkID);
    chunk.SetSize(static_cast<int32_t>(data.size()));
    std::memcpy(chunk.Data(), data.data(), data.size());
    EXPECT_EQ(effect.SetChunk(kChunkID, &chunk), AAX_SUCCESS);
  }

  ThreadedHost host;
  AAX_CIPlugParameters effect;
  iplug::AAX_SIPlugPrivateData privateData{};
  AAX_SIPlugRenderInfo record{};
  float* inputs[kChannels] = {};
  float* outputs[kChannels] = {};
  int32_t numSamples = 0;
  int64_t stateNum = 0;
};

// Fails the whole run, rather than letting it hang, when the session has not ended in time.
class Watchdog
{
public:
  explicit Watchdog(std::chrono::seconds limit)
    : mThread([this, limit] {
      std::unique_lock<std::mutex> lock(mMutex);
      if (!mDone.wait_for(lock, limit, [this] { return mFinished; }))
      {
        std::fprintf(stderr, "hang: the threads did not finish within %d s\n", static_cast<int>(limit.count()));
        std::_Exit(3);
      }
    })
  {
  }
  ~Watchdog()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mFinished = true;
    }
    mDone.notify_one();
    mThread.join();
  }

private:
  std::mutex mMutex;
  std::condition_variable mDone;
  bool mFinished = false;
  std::thread mThread;
};

} // namespace threadtest

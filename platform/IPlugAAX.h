// The binding between a plug-in and an AAX-style host: the host's parameter objects and their
// two-way traffic, the master bypass, the render callback, and the state chunk operations.
#pragma once

#include "BypassDelay.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "aax/AAX_Chunk.h"
#include "aax/AAX_Errors.h"
#include "aax/AAX_Host.h"
#include "aax/AAX_ParameterManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace iplug {

// What a host passes when it creates an instance; nothing of it is needed off the host.
struct AAXInstanceInfo
{
};

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor
{
public:
  static constexpr int kDefaultBlockSize = 1024;

  IPlugAAX(const AAXInstanceInfo& info, const Config& config);

  // The host connection, set up before effect initialisation. Either may be null: without a
  // controller the sample rate stays as set and latency goes nowhere; without automation the
  // parameter objects take values directly.
  void ConnectHost(AAX_IController* controller, AAX_IAutomationDelegate* automation);

  // Once, when the host initialises the instance: registers the master bypass and the
  // parameters, reads the host's sample rate and resets processing.
  AAX_Result EffectInit();

  // The host gives the parameter under `id` a new normalised value.
  AAX_Result UpdateParameterNormalizedValue(const std::string& id, double normalizedValue);
  AAX_Result GetNumberOfChanges(int32_t* numChanges) const;
  AAX_Result GetMasterBypassParameter(std::string* id) const;
  const AAX_CParameterManager& HostParameters() const { return mParameterManager; }
  AAX_CParameterManager& HostParameters() { return mParameterManager; }
  // The identifier under which parameter `paramIdx` is exported: "1" for index 0.
  std::string GetParamHostID(int paramIdx) const override
  {
    return paramIdx >= 0 && paramIdx < NParams() ? ParamID(paramIdx) : std::string();
  }
  const std::string& GetHostName() const { return mHostName; }

  // Editor gestures, passed to the host as touch, value and release.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // The host asks the open editor to mark the controls of the parameter under `id`; with no
  // editor open there is nothing to mark.
  AAX_Result SetControlHighlightInfo(const std::string& id, bool highlighted, int colour);

  // The host's render callback for one block of single-precision audio. While the master
  // bypass is on, the input is passed through delayed by the reported latency and the plug-in
  // is not called, so the host's compensation stays in step.
  void RenderAudio(const float* const* inputs, float* const* outputs, int nFrames);

  // State chunks: one chunk, identified by the plug-in's unique identifier.
  AAX_Result GetNumberOfChunks(int32_t* numChunks) const;
  AAX_Result GetChunkIDFromIndex(int32_t index, int32_t* chunkID) const;
  AAX_Result GetChunkSize(int32_t chunkID, uint32_t* size) const;
  AAX_Result GetChunk(int32_t chunkID, AAX_CChunkRecord& chunk) const;
  AAX_Result SetChunk(int32_t chunkID, const AAX_CChunkRecord& chunk);
  AAX_Result CompareActiveChunk(const AAX_CChunkRecord& chunk, bool* isEqual) const;

  void SetLatency(int latency) override;

private:
  const std::string& ParamID(int paramIdx) const { return mParamIDs[static_cast<size_t>(paramIdx)]; }
  bool MasterBypassed() const;
  // A host update of parameter `paramIdx`: the host's copy and ours both take the value.
  void SetBothCopies(AAX_IParameter& exported, int paramIdx, double normalizedValue);

  AAX_IController* mController = nullptr;
  AAX_IAutomationDelegate* mAutomation = nullptr;
  AAX_CParameterManager mParameterManager;
  AAX_CParameter<bool>* mMasterBypass = nullptr;
  std::vector<std::string> mParamIDs;
  std::string mHostName; // recorded at initialisation as the host API's framework does; nothing reads it here
  std::atomic<int32_t> mNumChanges{0};
  // Per parameter, the normalised value of the newest host update.
  std::unique_ptr<std::atomic<double>[]> mNewestHostValues;

  BypassDelay mBypassDelay;
};

} // namespace iplug

// The host's handle on one plug-in instance: it owns the instance, connects it to the host and
// initialises it, answers the host's parameter and chunk calls through the binding, fills the
// instance's private data in the context records, and renders one context for the native
// processing callback. Host updates are also stamped with the change count they reached and
// queued for the processing call whose context carries that state number.
#pragma once

#include "IPlugAAX.h"
#include "IPlugAAXUpdateQueue.h"
#include "aax/AAX_ACFObjectCount.h"
#include "aax/AAX_IEffectParameters.h"
#include "aax/AAX_RenderContext.h"

#include <memory>

namespace iplug {

class AAX_CIPlugParameters final : public AAX_IEffectParameters, private AAX_CACFObjectCount
{
public:
  // More than a processing call takes at once (128), so a host that updates a burst of
  // parameters between two calls loses none of their records.
  static constexpr size_t kQueuedUpdates = 1024;
  static constexpr int kMaxUpdatesPerCall = 128;

  explicit AAX_CIPlugParameters(std::unique_ptr<IPlugAAX> plug);

  IPlugAAX& Plug() const { return *mPlug; }

  AAX_Result Initialize(AAX_IInstanceController* controller, AAX_IAutomationDelegate* automation) override;
  AAX_Result ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const override;

  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, std::string* id) const override;
  AAX_Result GetParameterName(const std::string& id, std::string* name) const override;
  AAX_Result GetParameterNormalizedValue(const std::string& id, double* value) const override;
  AAX_Result GetParameterValueString(const std::string& id, std::string* text) const override;
  AAX_Result GetMasterBypassParameter(std::string* id) const override;
  AAX_Result UpdateParameterNormalizedValue(const std::string& id, double value) override;
  AAX_Result GetNumberOfChanges(int32_t* changes) const override;

  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, int32_t* chunkID) const override;
  AAX_Result GetChunkSize(int32_t chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(int32_t chunkID, AAX_CChunkRecord* chunk) const override;
  AAX_Result SetChunk(int32_t chunkID, const AAX_CChunkRecord* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_CChunkRecord* chunk, bool* isEqual) const override;

  // Processing thread: one context with the updates taken for it (already applied to the
  // parameters when the host made them; they are handed over in step with the host's state).
  void RenderAudio(const AAX_SIPlugRenderInfo& context, const AAXQueuedUpdate* const* updates, int nUpdates);

  int TakeQueuedUpdates(int32_t stateNum, const AAXQueuedUpdate** taken, int max) const
  {
    return mUpdates.Take(stateNum, taken, max);
  }
  void ReleaseQueuedUpdates(int n) { mUpdates.Release(n); }

private:
  std::unique_ptr<IPlugAAX> mPlug;
  // Handed to the processing callback as the host API's contexts expect; Corvale reads none of
  // them, since every update reached OnParamChange on the host's thread when it was made.
  IPlugAAXUpdateQueue<kQueuedUpdates> mUpdates;
};

// What the private data at field 23 holds.
struct AAX_SIPlugPrivateData
{
  AAX_CIPlugParameters* instance;
};
static_assert(sizeof(AAX_SIPlugPrivateData) <= kAAX_PrivateDataSize, "the private data field holds the instance");

} // namespace iplug

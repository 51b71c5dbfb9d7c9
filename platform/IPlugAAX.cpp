#include "IPlugAAX.h"
#include "IPlugAAXTaper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iplug {

IPlugAAX::IPlugAAX(const AAXInstanceInfo& /*info*/, const Config& config)
  : IPlugAPIBase(config)
  , IPlugProcessor(config)
{
  SetBlockSize(kDefaultBlockSize);
  for (int i = 0; i < config.nParams; ++i)
  {
    char id[32];
    std::snprintf(id, sizeof id, "%i", i + 1);
    mParamIDs.emplace_back(id);
  }
  mNewestHostValues = std::make_unique<std::atomic<double>[]>(static_cast<size_t>(config.nParams));
}

void IPlugAAX::ConnectHost(AAX_IController* controller, AAX_IAutomationDelegate* automation)
{
  mController = controller;
  mAutomation = automation;
  mParameterManager.SetAutomationDelegate(automation);
}

AAX_Result IPlugAAX::EffectInit()
{
  if (mHostName.empty())
    mHostName = "ProTools";

  // The query answers the empty text until a parameter named "MasterBypassID" exists, which
  // never happens: the bypass is registered under the empty identifier it returns.
  std::string bypassID;
  GetMasterBypassParameter(&bypassID);
  auto bypass = std::make_unique<AAX_CParameter<bool>>(bypassID, "Master Bypass", false,
                                                       AAX_CBinaryTaperDelegate<bool>(),
                                                       AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
  bypass->SetNumberOfSteps(2);
  bypass->SetType(AAX_eParameterType_Discrete);
  mMasterBypass = bypass.get();
  mParameterManager.AddParameter(std::move(bypass));

  for (int i = 0; i < NParams(); ++i)
  {
    const IParam& param = *GetParam(i);
    const std::string& id = mParamIDs[static_cast<size_t>(i)];
    std::unique_ptr<AAX_IParameter> exported;
    if (param.Type() == IParam::kTypeDouble)
      exported = std::make_unique<AAX_CParameter<double>>(
        id, param.GetName(), param.GetDefault(), AAX_CIPlugTaperDelegate<double>(param),
        AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 2, 0>(), param.GetDisplayLabel()),
        param.GetCanAutomate());
    else
      exported = std::make_unique<AAX_CParameter<int>>(
        id, param.GetName(), static_cast<int>(param.GetDefault()),
        AAX_CLinearTaperDelegate<int, 1>(static_cast<int>(param.GetMin()), static_cast<int>(param.GetMax())),
        AAX_CUnitDisplayDelegateDecorator<int>(AAX_CNumberDisplayDelegate<int, 0, 0>(), param.GetDisplayLabel()),
        param.GetCanAutomate());
    exported->SetNumberOfSteps(128);
    exported->SetType(AAX_eParameterType_Continuous);
    mParameterManager.AddParameter(std::move(exported));
  }

  if (mController)
  {
    float sampleRate = 0.0f;
    if (mController->GetSampleRate(&sampleRate) == AAX_SUCCESS && sampleRate > 0.0f)
      SetSampleRate(static_cast<double>(sampleRate));
  }
  OnReset();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(const std::string& id, double normalizedValue)
{
  AAX_IParameter* exported = mParameterManager.GetParameter(id);
  if (!exported)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  // Not a value: the host's copy, the parameter, the editor and the processing all keep theirs.
  if (std::isnan(normalizedValue))
    return AAX_SUCCESS;
  // The identifier read as a decimal number, minus one: the bypass's empty text reads as 0.
  const int paramIdx = std::atoi(id.c_str()) - 1;
  if (paramIdx >= 0 && paramIdx < NParams())
  {
    SetBothCopies(*exported, paramIdx, normalizedValue);
    EnqueueCurrentValueForEditor(paramIdx);
    OnParamChange(paramIdx, kHost);
  }
  else
    exported->UpdateNormalizedValue(normalizedValue);
  mParameterManager.MarkChanged(id);
  mNumChanges.fetch_add(1);
  return AAX_SUCCESS;
}

void IPlugAAX::SetBothCopies(AAX_IParameter& exported, int paramIdx, double normalizedValue)
{
  // Two host threads updating one parameter at once could each leave one copy behind: the
  // host's copy holding one value and ours the other. Every update first records its value as
  // the newest, then writes both copies from the newest it finds and looks again; whoever
  // writes last has seen the newest value after writing, so both copies end on it.
  std::atomic<double>& newest = mNewestHostValues[static_cast<size_t>(paramIdx)];
  newest.store(normalizedValue);
  double value = normalizedValue;
  for (;;)
  {
    exported.UpdateNormalizedValue(value);
    GetParam(paramIdx)->SetNormalized(value);
    const double now = newest.load();
    if (std::memcmp(&now, &value, sizeof value) == 0)
      return;
    value = now;
  }
}

AAX_Result IPlugAAX::GetNumberOfChanges(int32_t* numChanges) const
{
  *numChanges = mNumChanges.load();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetMasterBypassParameter(std::string* id) const
{
  *id = mParameterManager.GetParameter("MasterBypassID") ? "MasterBypassID" : "";
  return AAX_SUCCESS;
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx)
{
  if (paramIdx >= 0 && paramIdx < NParams())
    mParameterManager.TouchParameter(ParamID(paramIdx));
}

void IPlugAAX::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  if (paramIdx < 0 || paramIdx >= NParams())
    return;
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  mParameterManager.SetParameterNormalizedValue(ParamID(paramIdx), normalizedValue);
  OnParamChange(paramIdx, kUI);
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx)
{
  if (paramIdx >= 0 && paramIdx < NParams())
    mParameterManager.ReleaseParameter(ParamID(paramIdx));
}

AAX_Result IPlugAAX::SetControlHighlightInfo(const std::string& id, bool highlighted, int colour)
{
  // Any thread may ask; the editor marks its controls on its own thread.
  if (!EditorIsOpen())
    return AAX_ERROR_INVALID_PARAMETER_ID;
  EnqueueHighlightForEditor(std::atoi(id.c_str()) - 1, highlighted, colour);
  return AAX_SUCCESS;
}

bool IPlugAAX::MasterBypassed() const
{
  return mMasterBypass && mMasterBypass->GetValue();
}

void IPlugAAX::RenderAudio(const float* const* inputs, float* const* outputs, int nFrames)
{
  // A host may call with no frames just to deliver parameter changes: the plug-in still takes
  // its block step (glides, latency report), so the new latency reaches the host at once.
  if (nFrames < 0)
    nFrames = 0;
  if (MasterBypassed())
  {
    mBypassDelay.Process(inputs, outputs, nFrames, NInChannels(), NOutChannels(), GetLatency(), true);
    return;
  }
  // Feed the bypass line first: the plug-in may write in place over its input.
  mBypassDelay.Process(inputs, outputs, nFrames, NInChannels(), NOutChannels(), GetLatency(), false);
  ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugAAX::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  if (mController)
    mController->SetSignalLatency(latency);
}

// State chunks.

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* numChunks) const
{
  *numChunks = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, int32_t* chunkID) const
{
  if (index != 0)
  {
    *chunkID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *chunkID = GetUniqueID();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(int32_t chunkID, uint32_t* size) const
{
  if (chunkID != GetUniqueID())
  {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  IByteChunk chunk;
  SerializeState(chunk);
  *size = static_cast<uint32_t>(chunk.Size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunk(int32_t chunkID, AAX_CChunkRecord& record) const
{
  if (chunkID != GetUniqueID())
    return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk chunk;
  SerializeState(chunk);
  record.Reserve(static_cast<size_t>(chunk.Size()));
  record.SetSize(chunk.Size());
  std::copy(chunk.GetData(), chunk.GetData() + chunk.Size(), record.Data());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetChunk(int32_t chunkID, const AAX_CChunkRecord& record)
{
  if (chunkID != GetUniqueID())
    return AAX_ERROR_INVALID_CHUNK_ID;

  const std::vector<unsigned char> data = record.DataBytes();
  const IByteChunk chunk(data.data(), data.size());
  UnserializeState(chunk, 0);

  // The host's copies follow the restored values, and the editor shows them at its next tick,
  // after any host change that waited for it from before.
  for (int i = 0; i < NParams(); ++i)
    mParameterManager.SetParameterNormalizedValue(ParamID(i), GetParam(i)->GetNormalized());
  EnqueueAllValuesForEditor();
  mNumChanges.fetch_add(1);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::CompareActiveChunk(const AAX_CChunkRecord& record, bool* isEqual) const
{
  if (record.ChunkID() != GetUniqueID())
  {
    *isEqual = true;
    return AAX_SUCCESS;
  }

  const std::vector<unsigned char> data = record.DataBytes();
  const IByteChunk chunk(data.data(), data.size());
  // Only the parameters count; the editor part at the head is skipped unread.
  int pos = 12;
  *isEqual = true;
  for (int i = 0; i < NParams(); ++i)
  {
    double stored = 0.0;
    pos = chunk.Get(&stored, pos);
    if (pos < 0)
    {
      // A record too short to hold every value cannot be shown equal to the current state.
      *isEqual = false;
      break;
    }
    // Compared as the host's single-precision copies would be. A stored value beyond float
    // range has no single-precision form and cannot match a value inside a parameter's range.
    const float current = static_cast<float>(GetParam(i)->Value());
    if (!(std::fabs(stored) <= FLT_MAX) || !(std::fabs(current - static_cast<float>(stored)) < 1e-5))
    {
      *isEqual = false;
      break;
    }
  }
  return AAX_SUCCESS;
}

} // namespace iplug

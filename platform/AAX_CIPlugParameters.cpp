/*
 * Adapts the host's effect-parameter calls to the owned plug-in instance. Initialize checks the
 * instance controller, sizes the channel layout from the input and output stem formats, connects
 * the host and runs the instance's own initialisation. Parameter queries look each parameter up by
 * index or identifier and report an invalid-identifier error when none is found, while bypass,
 * change-count and chunk calls pass straight to the instance. Each accepted update is also queued
 * with the change count it produced, and RenderAudio hands one context's buffers to the instance.
 */
#include "AAX_CIPlugParameters.h"

#include "aax/AAX_StemFormats.h"

#include <cstdlib>
#include <cstring>

namespace iplug {

AAX_CIPlugParameters::AAX_CIPlugParameters(std::unique_ptr<IPlugAAX> plug)
  : mPlug(std::move(plug))
{
}

AAX_Result AAX_CIPlugParameters::Initialize(AAX_IInstanceController* controller, AAX_IAutomationDelegate* automation)
{
  // Without a controller neither stem format can be read, so nothing else is touched.
  if (!controller)
    return AAX_ERROR_NULL_OBJECT;

  // The component the host instantiated decides the channel layout.
  int32_t inFormat = AAX_eStemFormat_None;
  int32_t outFormat = AAX_eStemFormat_None;
  // If either query fails, initialisation ends with the null-object error before any layout is
  // set.
  if (controller->GetInputStemFormat(&inFormat) != AAX_SUCCESS ||
      controller->GetOutputStemFormat(&outFormat) != AAX_SUCCESS)
    return AAX_ERROR_NULL_OBJECT;
  // Each stem format is reduced to its channel count. A pair the instance refuses yields the
  // unimplemented error, and the host is then never connected.
  if (!mPlug->SetChannelLayout(AAX_StemFormatChannelCount(inFormat), AAX_StemFormatChannelCount(outFormat)))
    return AAX_ERROR_UNIMPLEMENTED;

  // The host is connected only after the layout is accepted, and the instance's initialisation
  // runs last; its result is what Initialize returns.
  mPlug->ConnectHost(controller, automation);
  return mPlug->EffectInit();
}

AAX_Result AAX_CIPlugParameters::ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const
{
  if (!data)
    return AAX_ERROR_NULL_OBJECT;
  // Every field is cleared first, so other fields, and any bytes past the private data record,
  // start as zeros.
  std::memset(data, 0, size);
  // A private data field smaller than the record is left all zero rather than partly written.
  if (fieldIndex == kAAX_Field_PrivateData && size >= sizeof(AAX_SIPlugPrivateData))
  {
    // The processing callback finds the instance here; it may change it, the host may not.
    const AAX_SIPlugPrivateData privateData{const_cast<AAX_CIPlugParameters*>(this)};
    // The record is copied bytewise because the field is raw memory sized by the host.
    std::memcpy(data, &privateData, sizeof privateData);
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetNumberOfParameters(int32_t* count) const
{
  *count = mPlug->HostParameters().NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterIDFromIndex(int32_t index, std::string* id) const
{
  const AAX_IParameter* parameter = mPlug->HostParameters().GetParameterByIndex(index);
  // When no parameter comes back for the index, id is left unchanged and the invalid-identifier
  // error is returned.
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *id = parameter->Identifier();
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterName(const std::string& id, std::string* name) const
{
  const AAX_IParameter* parameter = mPlug->HostParameters().GetParameter(id);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *name = parameter->Name();
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterNormalizedValue(const std::string& id, double* value) const
{
  const AAX_IParameter* parameter = mPlug->HostParameters().GetParameter(id);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterValueString(const std::string& id, std::string* text) const
{
  const AAX_IParameter* parameter = mPlug->HostParameters().GetParameter(id);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *text = parameter->GetValueString();
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetMasterBypassParameter(std::string* id) const
{
  return mPlug->GetMasterBypassParameter(id);
}

AAX_Result AAX_CIPlugParameters::UpdateParameterNormalizedValue(const std::string& id, double value)
{
  // A rejected update is returned as it is and queues nothing.
  const AAX_Result result = mPlug->UpdateParameterNormalizedValue(id, value);
  if (result != AAX_SUCCESS)
    return result;
  // The change count this update brought the instance to is the state the host will name in
  // the first context that must see it.
  int32_t stateNum = 0;
  mPlug->GetNumberOfChanges(&stateNum);
  // The queued index is the identifier read as a decimal number, less one. For example, id "3" is
  // queued as index 2, and an id with no leading digits as -1.
  mUpdates.Push({stateNum, std::atoi(id.c_str()) - 1, value});
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetNumberOfChanges(int32_t* changes) const
{
  return mPlug->GetNumberOfChanges(changes);
}

AAX_Result AAX_CIPlugParameters::GetNumberOfChunks(int32_t* count) const
{
  return mPlug->GetNumberOfChunks(count);
}

AAX_Result AAX_CIPlugParameters::GetChunkIDFromIndex(int32_t index, int32_t* chunkID) const
{
  return mPlug->GetChunkIDFromIndex(index, chunkID);
}

AAX_Result AAX_CIPlugParameters::GetChunkSize(int32_t chunkID, uint32_t* size) const
{
  return mPlug->GetChunkSize(chunkID, size);
}

AAX_Result AAX_CIPlugParameters::GetChunk(int32_t chunkID, AAX_CChunkRecord* chunk) const
{
  // A null record is refused here; otherwise the instance works on the record by reference.
  return chunk ? mPlug->GetChunk(chunkID, *chunk) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CIPlugParameters::SetChunk(int32_t chunkID, const AAX_CChunkRecord* chunk)
{
  return chunk ? mPlug->SetChunk(chunkID, *chunk) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CIPlugParameters::CompareActiveChunk(const AAX_CChunkRecord* chunk, bool* isEqual) const
{
  return chunk ? mPlug->CompareActiveChunk(*chunk, isEqual) : AAX_ERROR_NULL_OBJECT;
}

void AAX_CIPlugParameters::RenderAudio(const AAX_SIPlugRenderInfo& context, const AAXQueuedUpdate* const* /*updates*/,
                                       int /*nUpdates*/)
{
  // Every host update reached the parameters and OnParamChange when the host made it; nothing
  // waits for the audio thread.
  if (!context.mAudioInputs || !context.mAudioOutputs || !context.mNumSamples)
    return;
  // mNumSamples points at the sample count and is read only after all three pointers proved
  // non-null.
  mPlug->RenderAudio(context.mAudioInputs, context.mAudioOutputs, *context.mNumSamples);
}

} // namespace iplug

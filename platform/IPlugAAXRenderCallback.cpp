/*
 * Renders a host batch of contexts: each context whose private data names an instance takes the
 * queued parameter updates due by the context's state number, renders with them, then releases
 * them. Release must follow rendering, because the taken records are used in place and stay valid
 * only until then.
 */
#include "IPlugAAXRenderCallback.h"

#include "AAX_CIPlugParameters.h"

namespace iplug {

void IPlugAAXRenderCallback(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd)
{
  // instancesEnd points one past the last context pointer, so an empty batch renders nothing.
  for (AAX_SIPlugRenderInfo* const* walk = instancesBegin; walk < instancesEnd; ++walk)
  {
    const AAX_SIPlugRenderInfo* context = *walk;
    const auto* privateData = context ? static_cast<const AAX_SIPlugPrivateData*>(context->mPrivateData) : nullptr;
    if (!privateData || !privateData->instance)
      continue;
    AAX_CIPlugParameters& instance = *privateData->instance;

    // The port holds the host's state as a 64-bit packet; the change count it follows is 32 bits.
    const int32_t stateNum = context->mCurrentStateNum ? static_cast<int32_t>(*context->mCurrentStateNum) : 0;
    // A fixed array on the stack, so the processing thread allocates nothing; later updates wait
    // for the next call.
    const AAXQueuedUpdate* updates[AAX_CIPlugParameters::kMaxUpdatesPerCall];
    const int nUpdates = instance.TakeQueuedUpdates(stateNum, updates, AAX_CIPlugParameters::kMaxUpdatesPerCall);
    instance.RenderAudio(*context, updates, nUpdates);
    instance.ReleaseQueuedUpdates(nUpdates);
  }
}

} // namespace iplug

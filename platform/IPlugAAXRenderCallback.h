// The native processing callback every component registers: renders each context of a batch
// through the instance its private data names.
#pragma once

#include "aax/AAX_RenderContext.h"

namespace iplug {

void IPlugAAXRenderCallback(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd);

} // namespace iplug

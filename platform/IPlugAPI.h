// The API base a plug-in class derives from, chosen when its sources are compiled: the module's
// AAX binding unless DPF_API selects the DPF one (the Linux plug-ins). The plug-in's own code
// uses only what every base shares: IPlugAPIBase (parameters, state, editor) and IPlugProcessor
// (sample rate, latency, ProcessBlock, OnReset).
#pragma once

#if defined(DPF_API)
#include "IPlugDPF.h"
namespace iplug {
using IPlugAPI = IPlugDPF;
}
#else
#include "IPlugAAX.h"
namespace iplug {
using IPlugAPI = IPlugAAX;
}
#endif

// The API base a plug-in class derives from, chosen when its sources are compiled: the module's
// AAX binding unless DPF_API selects the DPF one (the Linux plug-ins). The plug-in's own code
// uses only what every base shares: IPlugAPIBase (parameters, state, editor) and IPlugProcessor
// (sample rate, latency, ProcessBlock, OnReset). InstanceInfo is what the chosen base's host
// passes when it creates an instance; each base has its own, under its own name.
#pragma once

#if defined(DPF_API)
#include "IPlugDPF.h"
namespace iplug {
using IPlugAPI = IPlugDPF;
using InstanceInfo = DPFInstanceInfo;
}
#else
#include "IPlugAAX.h"
namespace iplug {
using IPlugAPI = IPlugAAX;
using InstanceInfo = AAXInstanceInfo;
}
#endif

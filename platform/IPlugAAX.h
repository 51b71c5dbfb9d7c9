// The base a plug-in class derives from: parameters and identity (IPluginBase) together with
// the audio side (IPlugProcessor). The host binding's own parts live beside it.
#pragma once

#include "IPlugProcessor.h"
#include "IPluginBase.h"

namespace iplug {

// What a host passes when it creates an instance; nothing of it is needed off the host.
struct InstanceInfo
{
};

class IPlugAAX : public IPluginBase, public IPlugProcessor
{
public:
  IPlugAAX(const InstanceInfo& /*info*/, const Config& config)
    : IPluginBase(config)
    , IPlugProcessor(config)
  {
  }
};

} // namespace iplug

#include "IPluginBase.h"

#include <cstdio>

namespace iplug {

IPluginBase::IPluginBase(const Config& config)
  : mConfig(config)
{
  for (int i = 0; i < config.nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IParam* IPluginBase::GetParam(int paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= NParams())
    return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

std::string IPluginBase::GetPluginVersionStr() const
{
  const int32_t v = mConfig.vendorVersion;
  char text[32];
  std::snprintf(text, sizeof text, "v%d.%d.%d", (v >> 16) & 0xFFFF, (v >> 8) & 0xFF, v & 0xFF);
  return text;
}

} // namespace iplug

// The instance factory 0 builds.
#include "platform/IPlugAAXFactory.h"
#include "plugin/Corvale.h"

namespace iplug {

IPlugAAX* MakePlug(const InstanceInfo& info)
{
  return new Corvale(info);
}

} // namespace iplug

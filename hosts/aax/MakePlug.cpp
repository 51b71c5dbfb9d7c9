// The instance factory 0 builds, and the editor the views of factory 1 attach to it.
#include "editor/CorvaleEditor.h"
#include "platform/IPlugAAXFactory.h"
#include "plugin/Corvale.h"

namespace iplug {

IPlugAAX* MakePlug(const InstanceInfo& info)
{
  return new Corvale(info);
}

void AttachPlugEditor(IPlugAPIBase& plug)
{
  corvale::AttachEditor(plug);
}

} // namespace iplug

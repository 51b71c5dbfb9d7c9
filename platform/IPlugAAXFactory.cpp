#include "IPlugAAXFactory.h"

#include "AAX_CEffectGUI_IPLUG.h"
#include "AAX_CIPlugParameters.h"

#include <memory>
#include <mutex>
#include <new>

namespace iplug {

namespace {

// A plug-in's constructor may touch state of the whole process without guarding it, as hosts
// create instances from several threads: instances are built one after the other.
std::mutex& MakePlugMutex()
{
  static std::mutex mutex;
  return mutex;
}

} // namespace

AAX_IEffectParameters* CreateEffectParameters()
{
  try
  {
    std::unique_ptr<IPlugAAX> plug;
    {
      const std::lock_guard<std::mutex> lock(MakePlugMutex());
      plug.reset(MakePlug(AAXInstanceInfo{}));
    }
    if (!plug)
      return nullptr;
    return new AAX_CIPlugParameters(std::move(plug));
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

AAX_IEffectGUI* CreateEffectGUI()
{
  return new (std::nothrow) AAX_CEffectGUI_IPLUG(&AttachPlugEditor, &OpenPlugWindow);
}

} // namespace iplug

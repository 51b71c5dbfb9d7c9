#include "AAXModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace moduletest {

namespace {

template <typename Proc>
void Find(void* handle, const char* name, Proc& proc)
{
  proc = reinterpret_cast<Proc>(dlsym(handle, name));
  EXPECT_NE(proc, nullptr) << "no export " << name;
}

// The module draws through cairo. Cairo and the libraries under it (pixman, FreeType,
// fontconfig) keep process-wide tables and caches that they never free: pixman fills its
// tables in a load-time constructor, cairo caches font faces. Unloaded with the module, those
// would be lost and reported as leaks. A host whose process keeps the graphics stack loaded
// (as any host with a user interface does) keeps them reachable; this one does the same, once,
// so that the leak check after dlclose sees only what the module itself leaves behind.
void KeepGraphicsStackLoaded()
{
  static void* const cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_GLOBAL);
  (void)cairo;
}

} // namespace

AAXModule::AAXModule(const std::string& path)
{
  KeepGraphicsStackLoaded();
  // RTLD_NOW: an unresolved symbol anywhere in the module fails here, not in the middle of a test.
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle)
  {
    ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
    return;
  }
  Find(mHandle, "ACFStartup", Startup);
  Find(mHandle, "ACFShutdown", Shutdown);
  Find(mHandle, "ACFRegisterPlugin", RegisterPlugin);
  Find(mHandle, "ACFRegisterComponent", RegisterComponent);
  Find(mHandle, "ACFGetClassFactory", GetClassFactory);
  Find(mHandle, "ACFCanUnloadNow", CanUnloadNow);
  Find(mHandle, "ACFGetSDKVersion", GetSDKVersion);
}

AAXModule::~AAXModule()
{
  Close();
}

int AAXModule::Close()
{
  if (!mHandle)
    return 0;
  const int result = dlclose(mHandle);
  mHandle = nullptr;
  Startup = nullptr;
  Shutdown = nullptr;
  RegisterPlugin = nullptr;
  RegisterComponent = nullptr;
  GetClassFactory = nullptr;
  CanUnloadNow = nullptr;
  GetSDKVersion = nullptr;
  return result;
}

} // namespace moduletest

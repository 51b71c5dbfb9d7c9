// The module as a host sees it: a file opened with dlopen and its seven entry points found by
// name. Nothing else of the module is reachable.
#pragma once

#include "platform/aax/AAX_ACF.h"

#include <string>

namespace moduletest {

class AAXModule
{
public:
  // Fails the current test (and leaves every entry point null) when the file or a name is missing.
  explicit AAXModule(const std::string& path);
  ~AAXModule();
  AAXModule(const AAXModule&) = delete;
  AAXModule& operator=(const AAXModule&) = delete;

  bool IsOpen() const { return mHandle != nullptr; }
  // dlclose's answer; 0 when the module let go. Closing twice answers 0 the second time.
  int Close();

  ACFStartupProc Startup = nullptr;
  ACFShutdownProc Shutdown = nullptr;
  ACFRegisterPluginProc RegisterPlugin = nullptr;
  ACFRegisterComponentProc RegisterComponent = nullptr;
  ACFGetClassFactoryProc GetClassFactory = nullptr;
  ACFCanUnloadNowProc CanUnloadNow = nullptr;
  ACFGetSDKVersionProc GetSDKVersion = nullptr;

private:
  void* mHandle = nullptr;
};

// The module built with these tests.
inline std::string ModulePath()
{
  return CORVALE_AAX_MODULE;
}

} // namespace moduletest

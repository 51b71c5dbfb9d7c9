// The module's one host-services object, kept from startup to shutdown: where the module's
// failed assertions and trace messages go. Without one they go nowhere.
#pragma once

#include "AAX_IHostServices.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

class AAX_CHostServices
{
public:
  explicit AAX_CHostServices(AAX_IHostServices* services) : mServices(services) {}

  // Startup with a host object keeps its services, unless some are kept already.
  static void Set(AAX_IHostServices* services)
  {
    if (!sInstance)
      sInstance = std::make_unique<AAX_CHostServices>(services);
  }
  static void Release() { sInstance.reset(); }
  static bool Exists() { return sInstance != nullptr; }

  static void HandleAssertFailure(const char* file, int line, const char* condition)
  {
    if (sInstance && sInstance->mServices)
      sInstance->mServices->HandleAssertFailure(file, line, condition);
  }

  [[gnu::format(printf, 2, 3)]] static void Trace(int32_t priority, const char* format, ...)
  {
    if (!sInstance || !sInstance->mServices)
      return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    sInstance->mServices->Trace(priority, message);
  }

private:
  AAX_IHostServices* mServices;
  static inline std::unique_ptr<AAX_CHostServices> sInstance;
};

// Reports a failed check to the host with the place and the condition's text, and goes on.
#define AAX_ASSERT(condition)                                                                  \
  do                                                                                           \
  {                                                                                            \
    if (!(condition))                                                                          \
      AAX_CHostServices::HandleAssertFailure(__FILE__, __LINE__, #condition);                  \
  } while (false)

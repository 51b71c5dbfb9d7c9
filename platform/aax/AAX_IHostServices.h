// What the host offers a module for its diagnostics: failed assertions and trace messages.
// The module reaches it through the host-services object kept between startup and shutdown.
#pragma once

#include "AAX_Errors.h"

#include <cstdint>

enum AAX_ETracePriority : int32_t
{
  AAX_eTracePriority_None = 0,
  AAX_eTracePriority_Critical = 1,
  AAX_eTracePriority_High = 2,
  AAX_eTracePriority_Normal = 3,
  AAX_eTracePriority_Low = 4,
};

class AAX_IHostServices
{
public:
  virtual ~AAX_IHostServices() = default;
  // `condition` is the text of the failed check, e.g. "err == AAX_SUCCESS".
  virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* condition) = 0;
  virtual AAX_Result Trace(int32_t priority, const char* message) = 0;
};

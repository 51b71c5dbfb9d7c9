// DPF's parameter list: the nine parameters of plugin/Parameters.h at their own indices, then
// the host's bypass. Their symbols are the table's.
#pragma once

#include "plugin/Parameters.h"

namespace corvale {

constexpr int kHostBypassIndex = kNumParams;
constexpr int kDpfParamCount = kNumParams + 1;

} // namespace corvale

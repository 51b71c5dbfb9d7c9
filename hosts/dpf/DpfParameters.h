// DPF's parameter list: the nine parameters of plugin/Parameters.h at their own indices, then
// the host's bypass. Their symbols are the table's.
#pragma once

#include "plugin/Parameters.h"

#include <array>

namespace corvale {

constexpr int kHostBypassIndex = kNumParams;
constexpr int kDpfParamCount = kNumParams + 1;

// The table's symbols in index order, as one array for code that takes them so.
inline const char* const* ParamSymbols()
{
  static const std::array<const char*, kNumParams> symbols = [] {
    std::array<const char*, kNumParams> s{};
    for (const ParamRow& row : kParams)
      s[static_cast<size_t>(row.index)] = row.symbol;
    return s;
  }();
  return symbols.data();
}

} // namespace corvale

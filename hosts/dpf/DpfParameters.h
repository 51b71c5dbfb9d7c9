// DPF's parameter list: the nine parameters of plugin/Parameters.h at their own indices, then
// the host's bypass. Their symbols are the table's.
#pragma once

#include "plugin/Parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// A continuous parameter's text as the editor shows it, its number to the step's decimals and
// its unit ("-3.5 dB"), for hosts that ask for a value's text; false for a stepped parameter,
// whose texts are its words.
bool ContinuousValueText(uint32_t index, double value, char* text, size_t size);

} // namespace corvale

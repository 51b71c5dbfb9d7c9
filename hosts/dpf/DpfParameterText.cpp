/*
 * Declares a scratch IParam from a continuous parameter's table row, then prints its display of
 * the value and its label.
 */
#include "DpfParameters.h"

#include <cstdio>
#include <string>

namespace corvale {

bool ContinuousValueText(uint32_t index, double value, char* text, size_t size)
{
  for (const ParamRow& row : kParams)
  {
    if (static_cast<uint32_t>(row.index) != index || row.kind != iplug::IParam::kTypeDouble || size == 0)
      continue;
    iplug::IParam param;
    DeclareParam(param, row);
    const std::string label = param.GetLabel();
    // An empty label leaves no trailing space.
    std::snprintf(text, size, "%s%s%s", param.GetDisplay(value).c_str(), label.empty() ? "" : " ", label.c_str());
    return true;
  }
  return false;
}

} // namespace corvale

// What an editor test asks last: does every control bound to a parameter show the parameter's
// value? Each one that does not is described, so a failure names them.
#pragma once

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> ControlsOffTheirParameters(const iplug::igraphics::IGraphics& ui,
                                                           const iplug::IPlugAPIBase& plug)
{
  std::vector<std::string> off;
  for (int i = 0; i < ui.NControls(); ++i)
  {
    const iplug::igraphics::IControl& control = *ui.GetControl(i);
    if (const iplug::IParam* param = plug.GetParam(control.GetParamIdx()))
      if (control.GetValue() != param->GetNormalized())
        off.push_back("control " + std::to_string(i) + " (" + param->GetName() + ") shows " +
                      std::to_string(control.GetValue()) + ", the parameter has " +
                      std::to_string(param->GetNormalized()));
  }
  return off;
}

} // namespace testsupport

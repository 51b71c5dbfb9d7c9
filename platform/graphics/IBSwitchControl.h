// A switch drawn from a film strip: each press steps to the next frame's value and wraps to
// the first after the last.
#pragma once

#include "IBitmapControl.h"

namespace iplug {
namespace igraphics {

class IBSwitchControl : public IBitmapControl
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};

} // namespace igraphics
} // namespace iplug

#include "IBSwitchControl.h"

namespace iplug {
namespace igraphics {

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
  : IBitmapControl(x, y, bitmap, paramIdx)
{
  // A quick second click is one more flip, not a request to type a value.
  mDblAsSingleClick = true;
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int n = mBitmap.N();
  double v = GetValue() + (n > 1 ? 1.0 / (n - 1) : 1.0);
  // The tolerance keeps the last frame reachable when 1 / (N - 1) does not add up to 1 exactly.
  if (v > 1.001)
    v = 0.0;
  SetValueFromUser(v);
}

} // namespace igraphics
} // namespace iplug

/*
 * Turns mouse input into values for a film-strip knob. A press records the current value and hides
 * the pointer. Each drag adds the pointer's movement, divided by the control's height or width and
 * by the gearing, to that recorded value. The wheel nudges the value, or moves it one step when
 * the parameter is stepped. Every result passes through SetValueFromUser, which stores it, redraws
 * and reports it.
 */
#include "IBKnobControl.h"

#include "IGraphics.h"
#include "platform/IParam.h"

namespace iplug {
namespace igraphics {

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
  : IBitmapControl(x, y, bitmap, paramIdx)
  , mDirection(direction)
  , mGearing(gearing)
{
}

bool IBKnobControl::Stepped() const
{
  const IParam* param = GetParam();
  // A step of zero counts as not stepped, so the wheel never adds a step of 0 and leaves the value
  // stuck.
  return param && param->GetStepped() && param->GetStep() > 0.0;
}

void IBKnobControl::OnMouseDown(float, float, const IMouseMod&)
{
  // Drags add up from the value at the moment of the press, not from wherever the last drag ended.
  mMouseDragValue = GetValue();
  if (GetUI())
    GetUI()->HideMouseCursor(true);
}

void IBKnobControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (GetUI())
    GetUI()->HideMouseCursor(false);
}

void IBKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  // Control or Shift gives ten times finer travel.
  const double gearing = (mod.C || mod.S) ? mGearing * 10.0 : mGearing;
  // T - B is the negative height, so moving up (dY < 0) raises the value: height 100, gearing 4,
  // 40 px up gives -40 / -100 / 4 = +0.1, or +0.01 with Control or Shift held.
  if (mDirection == EDirection::Vertical)
    mMouseDragValue += static_cast<double>(dY) / static_cast<double>(mRECT.T - mRECT.B) / gearing;
  else
    mMouseDragValue += static_cast<double>(dX) / static_cast<double>(mRECT.R - mRECT.L) / gearing;

  // Written as !(v > 0) so that a NaN also becomes 0.
  if (!(mMouseDragValue > 0.0))
    mMouseDragValue = 0.0;
  if (mMouseDragValue > 1.0)
    mMouseDragValue = 1.0;

  double v = mMouseDragValue;
  if (Stepped())
  {
    const IParam* param = GetParam();
    // Only the output is snapped to a step; mMouseDragValue keeps the unsnapped position, so small
    // moves add up until they reach the next step.
    v = param->ToNormalized(param->FromNormalized(v));
  }
  SetValueFromUser(v);
}

void IBKnobControl::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  double v = GetValue();
  if (Stepped())
  {
    const IParam* param = GetParam();
    // A stepped parameter moves one step in its own units per wheel event, whatever the size of d;
    // d == 0 leaves the value as it is but still reports it.
    if (d > 0.0f)
      v = param->ToNormalized(param->FromNormalized(v) + param->GetStep());
    else if (d < 0.0f)
      v = param->ToNormalized(param->FromNormalized(v) - param->GetStep());
  }
  else
    v += static_cast<double>(d) * ((mod.C || mod.S) ? 0.001 : 0.01);
  // The continuous branch can leave 0 .. 1, for example 0.995 + 0.01; SetValueFromUser clamps it.
  SetValueFromUser(v);
}

} // namespace igraphics
} // namespace iplug

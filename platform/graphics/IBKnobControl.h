// A knob drawn from a film strip: dragged along one direction, turned by the wheel, and
// prompting for a value on a double-click.
#pragma once

#include "IBitmapControl.h"

namespace iplug {
namespace igraphics {

constexpr double DEFAULT_GEARING = 4.0;

class IBKnobControl : public IBitmapControl
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = DEFAULT_GEARING);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

private:
  // True when the parameter moves in steps, so drag and wheel land on them.
  bool Stepped() const;

  EDirection mDirection;
  double mGearing;
  // The unconstrained position of a drag, so that small moves add up across steps.
  double mMouseDragValue = 0.0;
};

} // namespace igraphics
} // namespace iplug

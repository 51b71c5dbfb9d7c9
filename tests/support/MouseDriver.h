// Mouse input for editor tests: events aimed at unscaled panel positions and sent in screen
// pixels, as a window sends them, so every test also exercises the scale conversion.
#pragma once

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"

namespace testsupport {

inline iplug::igraphics::IMouseMod Left(bool shift = false)
{
  iplug::igraphics::IMouseMod m;
  m.L = true;
  m.S = shift;
  return m;
}

inline iplug::igraphics::IMouseMod Right()
{
  iplug::igraphics::IMouseMod m;
  m.R = true;
  return m;
}

// Drives whichever graphics context `ui` points at; the fixture reopens it as it likes.
class MouseDriver
{
public:
  using IControl = iplug::igraphics::IControl;
  using IMouseMod = iplug::igraphics::IMouseMod;

  explicit MouseDriver(iplug::igraphics::IGraphics* const& ui) : mUI(ui) {}

  float Screen(float v) const { return v * mUI->GetTotalScale(); }
  void Press(float x, float y, const IMouseMod& m = Left()) { mUI->OnMouseDown(Screen(x), Screen(y), m); }
  void Release(float x, float y, const IMouseMod& m = Left()) { mUI->OnMouseUp(Screen(x), Screen(y), m); }
  // Moves a held button to (x, y), `dy` unscaled pixels down from where it was.
  void Move(float x, float y, float dy, const IMouseMod& m = Left())
  {
    mUI->OnMouseDrag(Screen(x), Screen(y), 0.0f, Screen(dy), m);
  }

  void Click(const IControl* c, const IMouseMod& m = Left())
  {
    const auto& r = c->GetRECT();
    Press(r.MW(), r.MH(), m);
    Release(r.MW(), r.MH(), m);
  }
  // Press, release, then the second press as a double-click and its release.
  void DoubleClick(const IControl* c, const IMouseMod& m = Left())
  {
    const auto& r = c->GetRECT();
    Click(c, m);
    mUI->OnMouseDblClick(Screen(r.MW()), Screen(r.MH()), m);
    Release(r.MW(), r.MH(), m);
  }
  // From the middle of the control, `dy` unscaled pixels (negative is up) in moves of at most
  // 5 pixels, all in one press.
  void DragBy(const IControl* c, float dy, const IMouseMod& m = Left())
  {
    const auto& r = c->GetRECT();
    const float x = r.MW();
    float y = r.MH();
    Press(x, y, m);
    for (float left = dy; left != 0.0f;)
    {
      const float step = left > 5.0f ? 5.0f : (left < -5.0f ? -5.0f : left);
      y += step;
      left -= step;
      Move(x, y, step, m);
    }
    Release(x, y, m);
  }
  void Wheel(const IControl* c, float d, const IMouseMod& m = IMouseMod())
  {
    const auto& r = c->GetRECT();
    mUI->OnMouseWheel(Screen(r.MW()), Screen(r.MH()), m, d);
  }

private:
  iplug::igraphics::IGraphics* const& mUI;
};

} // namespace testsupport

#include "EditorWindow.h"

#include "platform/graphics/IBKnobControl.h"

#include <cmath>

namespace corvale {

using namespace iplug::igraphics;

EditorWindow::~EditorWindow()
{
  Detach();
}

void EditorWindow::Attach(iplug::IPlugAPIBase& delegate, IGraphics& graphics)
{
  Detach();
  mDelegate = &delegate;
  mGraphics = &graphics;
  mGraphics->SetWindow(this);
}

void EditorWindow::Detach()
{
  if (!mGraphics)
    return;
  mPrompt.Cancel();
  // The context may still show the pointer it hid; the window must hear that first.
  mGraphics->SetWindow(nullptr);
  mGraphics = nullptr;
  mDelegate = nullptr;
  mButtonsHeld = 0;
  mHaveLastPress = false;
}

void EditorWindow::ScreenFactorChanged(double factor)
{
  if (mGraphics)
    mGraphics->SetWindowDPI(96.0 * factor);
}

// ---- From the window

void EditorWindow::Idle()
{
  if (mGraphics)
    mGraphics->Tick();
}

void EditorWindow::Paint(cairo_t* cr)
{
  if (!mGraphics)
    return;
  cairo_save(cr);
  cairo_set_source_surface(cr, mGraphics->GetDrawTarget(), 0.0, 0.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  mPrompt.Draw(cr);
}

void EditorWindow::RepaintPanelRect(const IRECT& r)
{
  if (r.Empty())
    return;
  const float s = mGraphics->GetTotalScale();
  // One pixel more on every side for the outline's antialiasing.
  const int x0 = static_cast<int>(std::floor(r.L * s)) - 1, y0 = static_cast<int>(std::floor(r.T * s)) - 1;
  const int x1 = static_cast<int>(std::ceil(r.R * s)) + 1, y1 = static_cast<int>(std::ceil(r.B * s)) + 1;
  mSurface.Repaint(x0, y0, x1 - x0, y1 - y0);
}

template <typename F>
void EditorWindow::ChangePrompt(F&& change)
{
  const IRECT before = mPrompt.GetBounds();
  const int highlighted = mPrompt.GetHighlighted();
  const std::string text = mPrompt.GetText();
  change();
  const IRECT after = mPrompt.GetBounds();
  if (before != after || highlighted != mPrompt.GetHighlighted() || text != mPrompt.GetText())
  {
    RepaintPanelRect(before);
    RepaintPanelRect(after);
  }
}

static IMouseMod WithButton(IMouseMod mod, int button)
{
  mod.L = button == EditorWindow::kButtonLeft;
  mod.R = button == EditorWindow::kButtonRight;
  return mod;
}

void EditorWindow::MousePress(int button, float x, float y, const IMouseMod& mod, uint32_t timeMs)
{
  if (!mGraphics || (button != kButtonLeft && button != kButtonRight))
    return;
  ++mButtonsHeld;
  mLastX = x;
  mLastY = y;
  const float s = mGraphics->GetTotalScale();
  if (mPrompt.IsOpen())
  {
    ChangePrompt([&] { mPrompt.OnMouseDown(x / s, y / s); });
    mHaveLastPress = false;
    return;
  }

  const bool doubleClick = mHaveLastPress && button == kButtonLeft && timeMs - mLastPressMs <= kDoubleClickMs &&
                           std::fabs(x - mLastPressX) <= kDoubleClickDistance &&
                           std::fabs(y - mLastPressY) <= kDoubleClickDistance;
  // A third press starts counting again rather than making another double-click.
  mHaveLastPress = !doubleClick && button == kButtonLeft;
  mLastPressMs = timeMs;
  mLastPressX = x;
  mLastPressY = y;

  if (doubleClick)
    mGraphics->OnMouseDblClick(x, y, WithButton(mod, button));
  else
    mGraphics->OnMouseDown(x, y, WithButton(mod, button));
}

void EditorWindow::MouseRelease(int button, float x, float y, const IMouseMod& mod)
{
  if (!mGraphics || (button != kButtonLeft && button != kButtonRight))
    return;
  if (mButtonsHeld > 0)
    --mButtonsHeld;
  // Always to the context, also after a press the prompt took: a double-click's release
  // ends what its press began there.
  mGraphics->OnMouseUp(x, y, WithButton(mod, button));
}

void EditorWindow::MouseMove(float x, float y, const IMouseMod& mod)
{
  if (!mGraphics)
    return;
  const float dX = x - mLastX, dY = y - mLastY;
  mLastX = x;
  mLastY = y;
  if (mPrompt.IsOpen())
  {
    const float s = mGraphics->GetTotalScale();
    ChangePrompt([&] { mPrompt.OnMouseOver(x / s, y / s); });
    return;
  }
  if (mButtonsHeld > 0)
  {
    // A press that became a drag is no first click: the pointer comes back to where the
    // drag began, and pressing there again at once must start another drag.
    if (std::fabs(x - mLastPressX) > kDoubleClickDistance || std::fabs(y - mLastPressY) > kDoubleClickDistance)
      mHaveLastPress = false;
    mGraphics->OnMouseDrag(x, y, dX, dY, WithButton(mod, kButtonLeft));
  }
  else
    mGraphics->OnMouseOver(x, y, mod);
}

void EditorWindow::MouseLeave()
{
  if (mGraphics && mButtonsHeld == 0)
    mGraphics->OnMouseOut();
}

void EditorWindow::Wheel(float x, float y, float d, const IMouseMod& mod)
{
  if (!mGraphics || mPrompt.IsOpen())
    return;
  // A host records automation only inside a gesture, so a notch on a knob (the only
  // control the wheel turns) is one of its own.
  const float s = mGraphics->GetTotalScale();
  const auto* knob = dynamic_cast<const IBKnobControl*>(mGraphics->GetControlAt(x / s, y / s));
  const int paramIdx = knob ? knob->GetParamIdx() : kNoParameter;
  if (paramIdx != kNoParameter)
    mDelegate->BeginInformHostOfParamChange(paramIdx);
  mGraphics->OnMouseWheel(x, y, mod, d);
  if (paramIdx != kNoParameter)
    mDelegate->EndInformHostOfParamChange(paramIdx);
}

bool EditorWindow::Key(PromptOverlay::EKey key)
{
  if (!mPrompt.IsOpen())
    return false;
  ChangePrompt([&] { mPrompt.OnKey(key); });
  return true;
}

bool EditorWindow::Character(char c)
{
  if (!mPrompt.IsOpen())
    return false;
  ChangePrompt([&] { mPrompt.OnCharacter(c); });
  return true;
}

// ---- IGraphicsWindow

void EditorWindow::SetWindowSize(int width, int height)
{
  mSurface.SetWindowSize(width, height);
}

void EditorWindow::SetCursor(ECursor cursor)
{
  mSurface.SetCursor(cursor);
}

void EditorWindow::SetCursorHidden(bool hidden, float x, float y)
{
  mSurface.SetPointerHidden(hidden, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void EditorWindow::OnDrawn(const std::vector<IRECT>& regions)
{
  for (const IRECT& r : regions)
    mSurface.Repaint(static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.W()), static_cast<int>(r.H()));
}

bool EditorWindow::ShowPrompt(const IPromptRequest& request)
{
  ChangePrompt([&] { mPrompt.Open(*mGraphics, request); });
  return true;
}

} // namespace corvale

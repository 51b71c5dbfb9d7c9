// Mouse events from the window, in screen pixels, turned into control events in unscaled
// pixels: the host's first refusal of a press, editor gestures around a press, mouse-over
// tracking, the corner resizer's drag, the pointer, the bubble and the value prompts.
#include "IGraphics.h"

#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "platform/IParam.h"
#include "platform/IPlugAPIBase.h"

#include <algorithm>

namespace iplug {
namespace igraphics {

namespace {

uint32_t HostModifiers(const IMouseMod& mod)
{
  uint32_t mask = 0;
  if (mod.S)
    mask |= kHostModShift;
  if (mod.A)
    mask |= kHostModAlt;
  if (mod.C)
    mask |= kHostModControl;
  if (mod.R)
    mask |= kHostModRightButton;
  return mask;
}

} // namespace

bool IGraphics::HostTakesPress(const IControl& control, const IMouseMod& mod)
{
  const int paramIdx = control.GetParamIdx();
  if (paramIdx == kNoParameter || !mHostView)
    return false;
  const uint32_t modifiers = HostModifiers(mod) | mHostView->GetModifiers();
  return mHostView->HandleParameterMouseDown(mDelegate.GetParamHostID(paramIdx), modifiers);
}

IControl* IGraphics::GetControlAt(float x, float y) const
{
  auto takes = [x, y](const IControl& control) {
    return control.IsVisible() && !control.GetIgnoreMouse() && !control.GetRECT().Empty() && control.IsHit(x, y);
  };
  if (mCornerResizer && takes(*mCornerResizer))
    return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (takes(**it))
      return it->get();
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mButtonHeld = true;
  mMouseDownX = x;
  mMouseDownY = y;
  const float s = GetTotalScale();
  const float ux = x / s, uy = y / s;

  IControl* control = GetControlAt(ux, uy);
  if (!control)
    return;

  if (HostTakesPress(*control, mod))
    return;
  const int paramIdx = control->GetParamIdx();

  // The stock controls' context menu is empty: a right press ends here.
  if (mod.R)
    return;

  mMouseCapture = control;
  mCaptureMissedChange = false;
  if (paramIdx != kNoParameter)
  {
    mGestureParam = paramIdx;
    mDelegate.BeginInformHostOfParamChange(paramIdx);
  }
  control->OnMouseDown(ux, uy, mod);
}

void IGraphics::EndGesture()
{
  if (mGestureParam != kNoParameter)
  {
    const int paramIdx = mGestureParam;
    mGestureParam = kNoParameter;
    mDelegate.EndInformHostOfParamChange(paramIdx);
  }
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  mButtonHeld = false;
  const float s = GetTotalScale();
  const float ux = x / s, uy = y / s;

  if (mResizing)
  {
    mResizing = false;
    RescaleControls();
    SetAllControlsDirty();
  }

  if (IControl* control = mMouseCapture)
  {
    mMouseCapture = nullptr;
    control->OnMouseUp(ux, uy, mod);
    EndGesture();
    // A host change the held control was not shown: it shows its parameter as it is now.
    if (mCaptureMissedChange)
      if (const IParam* param = mDelegate.GetParam(control->GetParamIdx()))
        control->SetValueFromDelegate(param->GetNormalized());
    mCaptureMissedChange = false;
  }
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  const float s = GetTotalScale();
  const float ux = x / s, uy = y / s;
  if (mResizing)
  {
    OnDragResize(ux, uy);
    return;
  }
  if (mMouseCapture)
    mMouseCapture->OnMouseDrag(ux, uy, dX / s, dY / s, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  const float s = GetTotalScale();
  IControl* control = GetControlAt(x / s, y / s);
  if (control && control->MouseDblAsSingleClick())
  {
    OnMouseDown(x, y, mod);
    return;
  }
  mButtonHeld = true;
  // A double-click is a press too: hosts claim modified ones to reset a control or open its
  // automation, and then the prompt must not open over their own action.
  if (!control || HostTakesPress(*control, mod))
    return;
  if (!mod.R)
    control->OnMouseDblClick(x / s, y / s, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  const float s = GetTotalScale();
  if (IControl* control = GetControlAt(x / s, y / s))
    control->OnMouseWheel(x / s, y / s, mod, d);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (!mMouseOverEnabled)
    return;
  const float s = GetTotalScale();
  IControl* control = GetControlAt(x / s, y / s);
  if (control != mMouseOver)
  {
    if (mMouseOver)
      mMouseOver->OnMouseOut();
    mMouseOver = control;
  }
  if (control)
    control->OnMouseOver(x / s, y / s, mod);
}

void IGraphics::OnMouseOut()
{
  if (mMouseOver)
    mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

// ---- Corner resizer

void IGraphics::StartResizeDrag(float x, float y)
{
  mResizing = true;
  mResizeStartX = x;
  mResizeStartY = y;
}

void IGraphics::OnDragResize(float x, float y)
{
  if (mResizerMode == EUIResizerMode::Scale)
  {
    // Positions are unscaled at the present scale, the press position at the scale of the
    // press; so the new scale is the press scale times the pointer's screen distance ratio.
    const float newScale = std::min(mDrawScale * x / mResizeStartX, mDrawScale * y / mResizeStartY);
    Resize(mWidth, mHeight, newScale);
  }
  else
    Resize(static_cast<int>(x), static_cast<int>(y), mDrawScale);
}

// ---- Pointer

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  const ECursor previous = mCursor;
  mCursor = cursor;
  if (mWindow && cursor != previous)
    mWindow->SetCursor(cursor);
  return previous;
}

void IGraphics::HideMouseCursor(bool hide)
{
  if (hide == mCursorHidden)
    return;
  mCursorHidden = hide;
  if (mWindow)
    mWindow->SetCursorHidden(hide, mMouseDownX, mMouseDownY);
}

// ---- Bubble and prompts

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const std::string& text, EDirection direction,
                                  const IRECT& minContentBounds)
{
  if (mBubble)
    mBubble->Show(caller, x, y, text, direction, minContentBounds);
}

void IGraphics::PromptUserInput(IControl& control)
{
  const IParam* param = control.GetParam();
  if (!param || !mWindow)
    return;

  IPromptRequest request;
  for (int i = 0; i < NControls(); ++i)
    if (GetControl(i) == &control)
      request.controlIdx = i;
  if (!param->GetDisplayTexts().empty())
  {
    const std::string current = param->GetDisplay(true);
    for (const IParam::DisplayText& entry : param->GetDisplayTexts())
      request.menu.items.push_back({entry.text, entry.text == current});
    request.bounds = control.GetRECT();
  }
  else
  {
    request.bounds = control.GetRECT().GetCentredInside(40.0f, 16.0f);
    request.initial = param->GetDisplay(false);
  }
  if (request.controlIdx >= 0 && mWindow->ShowPrompt(request))
    return;

  std::string answer;
  if (!request.menu.items.empty())
  {
    const int chosen = mWindow->PromptForMenu(request.menu, request.bounds);
    if (chosen < 0 || chosen >= static_cast<int>(request.menu.items.size()))
      return;
    answer = request.menu.items[static_cast<size_t>(chosen)].text;
  }
  else if (!mWindow->PromptForText(request.bounds, request.style, request.initial, answer))
    return;

  if (request.controlIdx >= 0)
    AnswerPrompt(request.controlIdx, answer);
}

void IGraphics::AnswerPrompt(int controlIdx, const std::string& text)
{
  IControl* control = GetControl(controlIdx);
  const IParam* param = control ? control->GetParam() : nullptr;
  if (!param)
    return;
  const int paramIdx = control->GetParamIdx();
  mDelegate.BeginInformHostOfParamChange(paramIdx);
  control->SetValueFromUser(param->ToNormalized(param->StringToValue(text)));
  mDelegate.EndInformHostOfParamChange(paramIdx);
}

} // namespace igraphics
} // namespace iplug

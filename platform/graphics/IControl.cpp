/*
 * Holds the state every control shares and the routes a value can take. SetValue only clamps.
 * SetValueFromUser also redraws, tells the delegate and runs the action function.
 * SetValueFromDelegate stores quietly. Attach, called by IGraphics, links the control to the
 * context and then pulls in the parameter's current value through OnAttached. Parameter lookup and
 * prompting both go through the context and do nothing before attachment.
 */
#include "IControl.h"

#include "BitmapDrawing.h"
#include "IGraphics.h"
#include "platform/IPlugAPIBase.h"

namespace iplug {
namespace igraphics {

namespace {

// The host's highlight colours by number: red, blue, green, yellow.
IColor HighlightColor(int colour)
{
  // Any number other than 1 .. 3, including 0, gives red.
  switch (colour)
  {
    case 1: return IColor(255, 40, 90, 255);
    case 2: return IColor(255, 40, 200, 60);
    case 3: return IColor(255, 250, 210, 0);
    default: return IColor(255, 230, 30, 30);
  }
}

} // namespace

IControl::IControl(const IRECT& bounds, int paramIdx) : mRECT(bounds), mParamIdx(paramIdx) {}

void IControl::Attach(IGraphics* ui, int tag, const std::string& group)
{
  mUI = ui;
  mTag = tag;
  mGroup = group;
  // Called after the fields are set, so overrides can already reach the context and the parameter.
  OnAttached();
}

void IControl::OnAttached()
{
  if (const IParam* param = GetParam())
    SetValue(param->GetNormalized());
  SetDirty();
}

void IControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  PromptUserInput();
}

void IControl::SetValue(double normalized)
{
  // Comparisons rather than std::clamp so that a NaN becomes 0 instead of passing through.
  if (!(normalized > 0.0))
    normalized = 0.0;
  if (normalized > 1.0)
    normalized = 1.0;
  mValue = normalized;
}

void IControl::SetValueFromUser(double normalized)
{
  SetValue(normalized);
  SetDirty();
  // The clamped stored value is sent, not the raw argument; the action function runs after the
  // delegate has been told.
  if (mUI && mParamIdx != kNoParameter)
    mUI->GetDelegate().SendParameterValueFromUI(mParamIdx, mValue);
  if (mActionFunc)
    mActionFunc(this);
}

void IControl::SetValueFromDelegate(double normalized)
{
  const double before = mValue;
  SetValue(normalized);
  // Exact comparison: an identical value causes no redraw.
  if (mValue != before)
    SetDirty();
}

void IControl::PromptUserInput()
{
  if (mUI)
    mUI->PromptUserInput(*this);
}

const IParam* IControl::GetParam() const
{
  if (!mUI || mParamIdx == kNoParameter)
    return nullptr;
  return mUI->GetDelegate().GetParam(mParamIdx);
}

void IControl::SetRECT(const IRECT& bounds)
{
  // An unchanged rectangle causes no redraw; otherwise the old area is marked before it is
  // replaced, so the pixels it leaves are repainted.
  if (bounds == mRECT)
    return;
  if (mUI)
    mUI->MarkRegionDirty(mRECT);
  mRECT = bounds;
  SetDirty();
}

void IControl::SetHighlight(bool on, int colour)
{
  mHighlighted = on;
  mHighlightColour = colour;
  SetDirty();
}

void IControl::DrawHighlight(cairo_t* cr) const
{
  if (!mHighlighted)
    return;
  // Save and restore keep the colour and line width from leaking into later drawing.
  cairo_save(cr);
  SetSourceColor(cr, HighlightColor(mHighlightColour));
  cairo_set_line_width(cr, 2.0);
  // Inset by 1 with a line width of 2, so the stroke covers L .. L+2 and stays inside mRECT.
  cairo_rectangle(cr, mRECT.L + 1.0, mRECT.T + 1.0, mRECT.W() - 2.0, mRECT.H() - 2.0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

} // namespace igraphics
} // namespace iplug

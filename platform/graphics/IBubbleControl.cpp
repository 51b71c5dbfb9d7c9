/*
 * The bubble sizes itself from the measured text plus padding and places itself beside a point. It
 * then shifts back onto the panel if it spills over an edge. OnTick keeps it visible while the
 * caller is held and counts down the hold ticks after release. The action function builds the
 * parameter's display text and shows it through the context's ShowBubbleControl.
 */
#include "IBubbleControl.h"

#include "BitmapDrawing.h"
#include "IGraphics.h"
#include "TextDrawing.h"
#include "platform/IParam.h"

#include <algorithm>

namespace iplug {
namespace igraphics {

namespace {

constexpr float kPadX = 6.0f;
constexpr float kPadY = 3.0f;
constexpr float kGap = 4.0f; // between the box and the point it refers to

} // namespace

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& outlineColor, float roundness)
  : IControl(IRECT())
  , mText(text)
  , mFillColor(fillColor)
  , mOutlineColor(outlineColor)
  , mRoundness(roundness)
{
  // Hidden and blind to the mouse until Show, so it never takes events meant for the controls
  // under it.
  mIgnoreMouse = true;
  mVisible = false;
}

void IBubbleControl::Show(IControl* caller, float x, float y, const std::string& text, EDirection direction,
                          const IRECT& minContentBounds)
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  const TextSize size = MeasureText(ui->GetFonts(), mText, text);
  // Example: text 40 × 12 with no minimum gives a 52 × 18 box; vertically at point (100, 50) that
  // is L 74, T 28, R 126, B 46.
  const float w = std::max(size.width, minContentBounds.W()) + 2.0f * kPadX;
  const float h = std::max(size.height, minContentBounds.H()) + 2.0f * kPadY;

  IRECT box;
  if (direction == EDirection::Vertical)
    box = IRECT(x - 0.5f * w, y - kGap - h, x + 0.5f * w, y - kGap);
  else
    box = IRECT(x + kGap, y - 0.5f * h, x + kGap + w, y + 0.5f * h);

  // Keep the box on the panel; the point it refers to may be at an edge.
  const float panelW = static_cast<float>(ui->Width()), panelH = static_cast<float>(ui->Height());
  // An overflow on the right is corrected first, so a box wider than the panel is right-aligned
  // and its left edge may stay negative; the same holds for height.
  const float dx = box.R > panelW ? panelW - box.R : (box.L < 0.0f ? -box.L : 0.0f);
  const float dy = box.B > panelH ? panelH - box.B : (box.T < 0.0f ? -box.T : 0.0f);
  box = IRECT(box.L + dx, box.T + dy, box.R + dx, box.B + dy);

  mCaller = caller;
  mString = text;
  // -1 marks a fresh show, so the first tick loads holdTicks even when `keep` is false.
  mTicksLeft = -1;
  mVisible = true;
  SetRECT(box);
  SetDirty();
}

void IBubbleControl::Hide()
{
  if (!mVisible)
    return;
  mVisible = false;
  mCaller = nullptr;
  // The area it covered is marked, so the controls beneath are redrawn where the bubble was.
  if (GetUI())
    GetUI()->MarkRegionDirty(mRECT);
  SetDirty();
}

void IBubbleControl::OnTick(bool keep, int holdTicks)
{
  if (!mVisible)
    return;
  // Trace with holdTicks 3 after release: counts 3→2, 2→1, 1→0, then 0 hides, on the fourth tick
  // without `keep`; each tick with `keep` resets the count and never decrements.
  if (keep || mTicksLeft < 0)
    mTicksLeft = holdTicks;
  if (!keep && mTicksLeft-- <= 0)
    Hide();
}

void IBubbleControl::Draw(cairo_t* cr)
{
  if (!mVisible || !GetUI())
    return;
  // Inset by half the outline so the stroke stays inside the rectangle that gets redrawn.
  const IRECT box(mRECT.L + 0.5f, mRECT.T + 0.5f, mRECT.R - 0.5f, mRECT.B - 0.5f);
  AddRoundedRect(cr, box, mRoundness);
  SetSourceColor(cr, mFillColor);
  cairo_fill_preserve(cr);
  SetSourceColor(cr, mOutlineColor);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // The text is centred in the full rectangle, not in the inset box.
  DrawTextCentred(cr, GetUI()->GetFonts(), mText, mString, mRECT);
}

void ShowBubbleVerticalActionFunc(IControl* caller)
{
  // Nothing is shown without a caller, a parameter or a context.
  const IParam* param = caller ? caller->GetParam() : nullptr;
  if (!param || !caller->GetUI())
    return;
  std::string text = param->GetDisplay(true);
  const std::string label = param->GetDisplayLabel();
  if (!label.empty())
    text += " " + label;
  const IRECT& r = caller->GetRECT();
  // The empty rectangle asks for no minimum size.
  caller->GetUI()->ShowBubbleControl(caller, r.MW(), r.T, text, EDirection::Vertical, IRECT());
}

} // namespace igraphics
} // namespace iplug

// The value bubble: a rounded box with a line of text, shown next to a point of the panel while
// a control's value is being changed, kept apart from the control list and drawn on top.
#pragma once

#include "IControl.h"

#include <string>

namespace iplug {
namespace igraphics {

class IBubbleControl : public IControl
{
public:
  explicit IBubbleControl(const IText& text = IText(), const IColor& fillColor = COLOR_WHITE,
                          const IColor& outlineColor = COLOR_BLACK, float roundness = 5.0f);

  void Draw(cairo_t* cr) override;

  // Shows `text` for `caller`, pointing at (x, y): above the point in the vertical direction,
  // to its right in the horizontal one, kept inside the panel. The box is at least as large
  // as `minContentBounds` around the text (an empty rectangle for no minimum).
  void Show(IControl* caller, float x, float y, const std::string& text, EDirection direction,
            const IRECT& minContentBounds);
  void Hide();

  // One redraw tick. While `keep` (the caller is held by the mouse) the bubble stays; after
  // that it stays for `holdTicks` more ticks, so that a click or a wheel step is seen.
  void OnTick(bool keep, int holdTicks);

  bool IsShown() const { return IsVisible(); }
  const std::string& GetText() const { return mString; }
  IControl* GetCaller() const { return mCaller; }
  const IText& GetTextStyle() const { return mText; }
  const IColor& GetFillColor() const { return mFillColor; }
  const IColor& GetOutlineColor() const { return mOutlineColor; }
  float GetRoundness() const { return mRoundness; }

private:
  IText mText;
  IColor mFillColor;
  IColor mOutlineColor;
  float mRoundness;
  std::string mString;
  IControl* mCaller = nullptr;
  int mTicksLeft = 0;
};

// The action of controls that show their value in the bubble: the parameter's display text,
// followed by a space and its label when it has one, above the middle of the control's top edge.
void ShowBubbleVerticalActionFunc(IControl* caller);

} // namespace igraphics
} // namespace iplug

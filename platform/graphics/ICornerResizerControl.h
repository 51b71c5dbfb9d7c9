// The handle in the panel's bottom-right corner: dragging it scales the panel, double-clicking
// it returns to the panel's first size at draw scale 1.
#pragma once

#include "IControl.h"

namespace iplug {
namespace igraphics {

class ICornerResizerControl : public IControl
{
public:
  // `size` is the side of the handle in screen-independent pixels at draw scale 1; the handle
  // keeps that size at every draw scale.
  ICornerResizerControl(float size, const IColor& color, const IColor& mouseOverColor, const IColor& dragColor);

  void Draw(cairo_t* cr) override;
  void OnAttached() override;
  void OnRescale() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  // The colour for the present state: dragging, else under the pointer, else normal.
  const IColor& GetCurrentColor() const;
  bool IsMouseOver() const { return mMouseOver; }

private:
  // The bottom-right square whose side is the size divided by the draw scale.
  void UpdateRect();

  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mMouseOver = false;
  ECursor mPrevCursor = ECursor::Arrow;
};

} // namespace igraphics
} // namespace iplug

/*
 * Draws a triangle in the panel's bottom-right corner. UpdateRect places its square from the panel
 * size and the draw scale, on attachment and on each rescale. A press hands the drag to the
 * context's StartResizeDrag. A double-click resizes to the first size at scale 1. Hovering
 * switches the cursor and restores the previous one on leaving.
 */
#include "ICornerResizerControl.h"

#include "BitmapDrawing.h"
#include "IGraphics.h"

namespace iplug {
namespace igraphics {

ICornerResizerControl::ICornerResizerControl(float size, const IColor& color, const IColor& mouseOverColor,
                                             const IColor& dragColor)
  : IControl(IRECT())
  , mSize(size)
  , mColor(color)
  , mMouseOverColor(mouseOverColor)
  , mDragColor(dragColor)
{
}

void ICornerResizerControl::UpdateRect()
{
  const IGraphics* ui = GetUI();
  if (!ui)
    return;
  const float w = static_cast<float>(ui->Width()), h = static_cast<float>(ui->Height());
  // Example: size 20 at draw scale 2 gives a side of 10 panel units, which is 20 drawn pixels, so
  // the handle looks the same at any scale.
  const float side = mSize / ui->GetDrawScale();
  SetRECT(IRECT(w - side, h - side, w, h));
}

void ICornerResizerControl::OnAttached()
{
  UpdateRect();
  SetDirty();
}

void ICornerResizerControl::OnRescale()
{
  UpdateRect();
  SetDirty();
}

const IColor& ICornerResizerControl::GetCurrentColor() const
{
  // Dragging takes precedence over hovering.
  if (GetUI() && GetUI()->IsResizing())
    return mDragColor;
  return mMouseOver ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(cairo_t* cr)
{
  // Bottom-left, top-right, bottom-right: the lower-right half of the square.
  cairo_move_to(cr, mRECT.L, mRECT.B);
  cairo_line_to(cr, mRECT.R, mRECT.T);
  cairo_line_to(cr, mRECT.R, mRECT.B);
  cairo_close_path(cr);
  SetSourceColor(cr, GetCurrentColor());
  cairo_fill(cr);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (GetUI())
    GetUI()->StartResizeDrag(x, y);
  SetDirty();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  // Resize clamps to the allowed ranges and does nothing if the size and scale are already these.
  if (IGraphics* ui = GetUI())
    ui->Resize(ui->GetInitialWidth(), ui->GetInitialHeight(), 1.0f);
}

void ICornerResizerControl::OnMouseOver(float, float, const IMouseMod&)
{
  // The guard keeps a repeated over event from saving SizeNWSE itself as the cursor to restore.
  if (mMouseOver || !GetUI())
    return;
  mMouseOver = true;
  mPrevCursor = GetUI()->SetMouseCursor(ECursor::SizeNWSE);
  SetDirty();
}

void ICornerResizerControl::OnMouseOut()
{
  if (!mMouseOver)
    return;
  mMouseOver = false;
  // Restores the cursor saved when the pointer entered.
  if (GetUI())
    GetUI()->SetMouseCursor(mPrevCursor);
  SetDirty();
}

} // namespace igraphics
} // namespace iplug

/*
 * Shows one frame of a shared bitmap. The constructor sizes the control to one frame. Draw picks
 * the frame for the current value. OnRescale swaps in the image for the present screen scale.
 */
#include "IBitmapControl.h"

#include "BitmapDrawing.h"
#include "IGraphics.h"

namespace iplug {
namespace igraphics {

namespace {

IRECT FrameRect(float x, float y, const IBitmap& bitmap)
{
  // Zero width and height at (x, y).
  if (!bitmap.IsValid())
    return IRECT(x, y, x, y);
  return IRECT(x, y, x + bitmap.FW(), y + bitmap.FH());
}

} // namespace

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
  : IControl(FrameRect(x, y, bitmap), paramIdx)
  , mBitmap(bitmap)
{
}

int IBitmapControl::GetFrame() const
{
  return FrameForValue(GetValue(), mBitmap.N());
}

void IBitmapControl::Draw(cairo_t* cr)
{
  DrawBitmapFrame(cr, mBitmap, mRECT, GetFrame());
}

void IBitmapControl::OnRescale()
{
  // GetScaledBitmap returns the old handle when reloading fails; the control is marked dirty
  // either way.
  if (GetUI() && mBitmap.IsValid())
    mBitmap = GetUI()->GetScaledBitmap(mBitmap);
  SetDirty();
}

} // namespace igraphics
} // namespace iplug

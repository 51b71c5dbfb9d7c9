#include "BitmapDrawing.h"

#include <cmath>

namespace iplug {
namespace igraphics {

int FrameForValue(double v, int nFrames)
{
  if (nFrames <= 1)
    return 1;
  const double k = 1.0 + std::trunc(v * (nFrames - 1) + 0.5);
  // Written as comparisons so that a NaN value shows the first frame.
  if (!(k >= 1.0))
    return 1;
  if (k > nFrames)
    return nFrames;
  return static_cast<int>(k);
}

void DrawBitmapFrame(cairo_t* cr, const IBitmap& bitmap, const IRECT& bounds, int frame)
{
  if (!bitmap.IsValid())
    return;
  const APIBitmap& image = *bitmap.GetAPIBitmap();
  const int n = bitmap.N();
  if (frame < 1)
    frame = 1;
  if (frame > n)
    frame = n;

  // The frame's rectangle in the image's own pixels.
  int srcX = 0, srcY = 0, srcW = image.PixelWidth(), srcH = image.PixelHeight();
  if (bitmap.GetFramesAreHorizontal())
  {
    srcW /= n;
    srcX = (frame - 1) * srcW;
  }
  else
  {
    srcH /= n;
    srcY = (frame - 1) * srcH;
  }

  const IRECT dest = bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH()));
  // A sub-surface keeps the filter from reaching into the neighbouring frames; padding its
  // edges keeps the border pixels from fading towards transparent.
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(image.GetSurface(), srcX, srcY, srcW, srcH);

  cairo_save(cr);
  cairo_rectangle(cr, dest.L, dest.T, dest.W(), dest.H());
  cairo_clip(cr);
  cairo_translate(cr, dest.L, dest.T);
  const double toUnscaled = 1.0 / image.GetScale();
  cairo_scale(cr, toUnscaled, toUnscaled);
  cairo_set_source_surface(cr, sub, 0.0, 0.0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);

  cairo_surface_destroy(sub);
}

void SetSourceColor(cairo_t* cr, const IColor& color)
{
  cairo_set_source_rgba(cr, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0);
}

} // namespace igraphics
} // namespace iplug

// Drawing film-strip frames and plain shapes into a cairo context whose user space is the
// panel's unscaled pixels.
#pragma once

#include "GraphicsTypes.h"
#include "IBitmap.h"

#include <cairo.h>

namespace iplug {
namespace igraphics {

// The frame (1 .. N) a bitmap of N frames shows for normalised value v:
// 1 + trunc(v * (N - 1) + 0.5), held within 1 .. N.
int FrameForValue(double v, int nFrames);

// Copies frame `frame` (1 .. N) of the strip, centred in `bounds`, scaled from the image's
// resolution to whatever the context's transform asks for.
void DrawBitmapFrame(cairo_t* cr, const IBitmap& bitmap, const IRECT& bounds, int frame);

void SetSourceColor(cairo_t* cr, const IColor& color);

} // namespace igraphics
} // namespace iplug

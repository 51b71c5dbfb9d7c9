// Rendering the whole panel off screen, at the context's present draw scale and screen factor.
#pragma once

#include "IGraphics.h"

#include <cairo.h>

#include <string>

namespace iplug {
namespace igraphics {

// A new image surface of the window's size in screen pixels holding the whole panel. The
// caller destroys it.
cairo_surface_t* RenderPanel(IGraphics& graphics);

// Renders the panel and writes it as a PNG file. False when the file cannot be written.
bool WritePanelPNG(IGraphics& graphics, const std::string& path);

} // namespace igraphics
} // namespace iplug

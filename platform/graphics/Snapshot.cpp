/*
 * Draws the whole panel into a new ARGB image surface the size of the window. RenderPanel returns
 * that surface to the caller, while WritePanelPNG saves it as a PNG and then frees it.
 */
#include "Snapshot.h"

#include <algorithm>

namespace iplug {
namespace igraphics {

cairo_surface_t* RenderPanel(IGraphics& graphics)
{
  // A window that reports zero or negative size still gets a 1 by 1 surface.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, graphics.WindowWidth()),
                                                        std::max(1, graphics.WindowHeight()));
  cairo_t* cr = cairo_create(surface);
  graphics.DrawAll(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool WritePanelPNG(IGraphics& graphics, const std::string& path)
{
  cairo_surface_t* surface = RenderPanel(graphics);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

} // namespace igraphics
} // namespace iplug

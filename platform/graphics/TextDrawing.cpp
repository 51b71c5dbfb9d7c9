/*
 * Sets a cairo context's font from a text style, measures and centres one line of text, and traces
 * rounded rectangles. Measuring creates its own throwaway 1 by 1 surface, so it needs no context
 * from the caller. Drawing saves and restores the caller's context state around its changes.
 */
#include "TextDrawing.h"

#include "BitmapDrawing.h"

#include <algorithm>

namespace iplug {
namespace igraphics {

void SelectFont(cairo_t* cr, const FontRegistry& fonts, const IText& style)
{
  // If the identifier is not registered, the code selects cairo's toy sans-serif face instead of
  // failing.
  if (cairo_font_face_t* face = fonts.Find(style.font))
    cairo_set_font_face(cr, face);
  else
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
}

TextSize MeasureText(const FontRegistry& fonts, const IText& style, const std::string& text)
{
  // Measured without hinting in unscaled units, so the bubble has one size at every scale.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  SelectFont(cr, fonts, style);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_font_extents_t fontExtents;
  cairo_font_extents(cr, &fontExtents);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  // Width is the pen advance, not the inked extent, so trailing spaces count. Height comes from
  // the face as a whole, not from these particular characters.
  return {static_cast<float>(extents.x_advance), static_cast<float>(fontExtents.ascent + fontExtents.descent)};
}

void DrawTextCentred(cairo_t* cr, const FontRegistry& fonts, const IText& style, const std::string& text,
                     const IRECT& bounds)
{
  cairo_save(cr);
  SelectFont(cr, fonts, style);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_font_extents_t fontExtents;
  cairo_font_extents(cr, &fontExtents);
  const double x = bounds.MW() - 0.5 * extents.x_advance;
  // Places the baseline so that the box from ascent to descent is centred: with ascent 10, descent
  // 4 and a middle of 50, the baseline is 53 and the box spans 43 to 57.
  const double y = bounds.MH() + 0.5 * (fontExtents.ascent - fontExtents.descent);
  SetSourceColor(cr, style.fgColor);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void AddRoundedRect(cairo_t* cr, const IRECT& r, float radius)
{
  // The radius is held between 0 and half the shorter side. For example, a 40 by 10 rectangle with
  // radius 8 is drawn with radius 5, which gives semicircular ends.
  const double rad = std::max(0.0f, std::min({radius, 0.5f * r.W(), 0.5f * r.H()}));
  const double pi = 3.14159265358979323846;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.R - rad, r.T + rad, rad, -0.5 * pi, 0.0);
  cairo_arc(cr, r.R - rad, r.B - rad, rad, 0.0, 0.5 * pi);
  cairo_arc(cr, r.L + rad, r.B - rad, rad, 0.5 * pi, pi);
  cairo_arc(cr, r.L + rad, r.T + rad, rad, pi, 1.5 * pi);
  cairo_close_path(cr);
}

} // namespace igraphics
} // namespace iplug

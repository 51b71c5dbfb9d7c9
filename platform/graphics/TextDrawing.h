// Text in the panel: choosing the registered face for a style, measuring and drawing a line.
#pragma once

#include "FontRegistry.h"
#include "GraphicsTypes.h"

#include <cairo.h>

#include <string>

namespace iplug {
namespace igraphics {

struct TextSize
{
  float width = 0.0f;  // advance of the whole line
  float height = 0.0f; // ascent plus descent of the face
};

// Selects the style's face (a generic sans-serif when its identifier is not registered) and size.
void SelectFont(cairo_t* cr, const FontRegistry& fonts, const IText& style);

// The size of one line of text in the style, in unscaled pixels.
TextSize MeasureText(const FontRegistry& fonts, const IText& style, const std::string& text);

// Draws one line of text centred in `bounds`, in the style's colour.
void DrawTextCentred(cairo_t* cr, const FontRegistry& fonts, const IText& style, const std::string& text,
                     const IRECT& bounds);

// Adds a rectangle with rounded corners to the current path.
void AddRoundedRect(cairo_t* cr, const IRECT& r, float radius);

} // namespace igraphics
} // namespace iplug

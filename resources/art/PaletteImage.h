// Turns finished art into the stored form: 8-bit palette PNG, not interlaced, with a
// transparency table when the image has any transparency (the strips) and none when it is
// opaque (the panel).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

struct QuantiseStats
{
  int colours = 0;
  double error = 0; // libimagequant's mean square error, 0 … 65025
};

// Quantises the surface with libimagequant (dithered) and writes it with libpng.
// Throws std::runtime_error on failure.
QuantiseStats WritePalettePng(cairo_surface_t* surface, const std::string& path);

} // namespace art

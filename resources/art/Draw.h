// Drawing helpers shared by the panel, knob, switch and wordmark art: owned cairo objects,
// colours, the Roboto faces, text placement, soft shadows and film-strip assembly.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

namespace art {

struct SurfaceDeleter
{
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter
{
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// An ARGB surface of the given size in device pixels, fully transparent.
Surface NewSurface(int widthPx, int heightPx);
// A context on the surface whose user units are unscaled panel pixels.
Context NewContext(cairo_surface_t* surface);

struct Rgba
{
  double r, g, b, a = 1.0;
};
// 0xRRGGBB with an optional alpha.
constexpr Rgba Hex(unsigned rgb, double a = 1.0)
{
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
Rgba Mix(const Rgba& a, const Rgba& b, double t);
void SetColour(cairo_t* cr, const Rgba& c);
void AddStop(cairo_pattern_t* p, double offset, const Rgba& c);

// The Roboto faces, loaded from Debian's fonts-roboto-unhinted folder.
enum class Face
{
  Regular,
  Medium,
  Bold,
};
void LoadFonts(const std::string& folder); // throws std::runtime_error when a face is missing
void SetFont(cairo_t* cr, Face face, double size);

// How a piece of text is placed at the point given.
enum class Anchor
{
  InkCentre,      // the centre of the glyphs' ink
  BaselineCentre, // the baseline, centred across the advance width
  BaselineLeft,
};

struct TextBox
{
  double width;   // advance width including tracking
  double inkLeft, inkTop, inkWidth, inkHeight; // relative to the pen at the baseline's left
};

// Text with extra space (tracking) between characters, in panel pixels.
TextBox MeasureText(cairo_t* cr, Face face, double size, const std::string& utf8, double tracking = 0);
void ShowText(cairo_t* cr, Face face, double size, const std::string& utf8, double x, double y, Anchor anchor,
              const Rgba& colour, double tracking = 0);
// Appends the text's outline to the current path instead of filling it.
void TextPath(cairo_t* cr, Face face, double size, const std::string& utf8, double x, double y, Anchor anchor,
              double tracking = 0);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Blurs a whole surface (all four channels) with a near-Gaussian of the given deviation in pixels.
void Blur(cairo_surface_t* surface, double sigmaPx);

// Paints a soft shadow (or glow) of the shape that `path` appends: the shape moved by (dx, dy),
// blurred by `sigma` (both in panel pixels) and filled with the colour. Stays within the clip.
void SoftShape(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double sigma,
               const Rgba& colour);

// A film strip: `frames` frames of width × height panel pixels stacked top to bottom, frame 1
// at the top, each drawn by `draw(cr, frame)` on a transparent frame of its own.
Surface DrawStrip(double width, double height, int frames, const std::function<void(cairo_t*, int)>& draw);

} // namespace art

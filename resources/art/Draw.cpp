/*
 * Implements the shared drawing helpers on cairo ARGB image surfaces, whose contexts are scaled so
 * art is given in panel pixels. Text uses FreeType-loaded Roboto faces, which LoadFonts must load
 * before any text call, and is laid out one character at a time so tracking fits between
 * characters. Soft shapes fill a separate mask, blur its raw pixels with box filters and paint the
 * colour through it. DrawStrip stacks separately drawn frames into one strip.
 */
#include "Draw.h"

#include "Geometry.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace art {

Surface NewSurface(int widthPx, int heightPx)
{
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a surface");
  return s;
}

Context NewContext(cairo_surface_t* surface)
{
  Context cr(cairo_create(surface));
  cairo_scale(cr.get(), kScale, kScale);
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_BEST);
  return cr;
}

Rgba Mix(const Rgba& a, const Rgba& b, double t)
{
  // Per-channel interpolation, alpha included, with t unclamped: t 0 gives a, t 1 gives b.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void SetColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void AddStop(cairo_pattern_t* p, double offset, const Rgba& c)
{
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

FT_Library gFreeType = nullptr;
// Indexed by the Face enum's value, so LoadFonts must keep the order Regular, Medium, Bold.
std::array<cairo_font_face_t*, 3> gFaces{};
// Only the key's address matters; it tags the FreeType face each cairo face owns.
const cairo_user_data_key_t kFtFaceKey{};

void ReleaseFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

cairo_font_face_t* LoadFace(const std::string& path)
{
  FT_Face ft = nullptr;
  if (FT_New_Face(gFreeType, path.c_str(), 0, &ft) != 0)
    throw std::runtime_error("cannot load the font " + path + " (Debian package fonts-roboto-unhinted)");
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  // cairo may keep the face in its caches after we let go of it, so it owns the FreeType face.
  cairo_font_face_set_user_data(face, &kFtFaceKey, ft, ReleaseFtFace);
  return face;
}

// Splits UTF-8 text into one string per character, so tracking can be added between them.
std::vector<std::string> Characters(const std::string& utf8)
{
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();)
  {
    // The lead byte gives the length: 0xF0 and up is four bytes, 0xE0 three, 0xC0 two, anything
    // else one, so "é" (0xC3 0xA9) stays one string.
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// The pen position of the text's first character for the anchor at (x, y).
void PenOrigin(const TextBox& box, double x, double y, Anchor anchor, double& penX, double& penY)
{
  // InkCentre at (50, 30) with inkLeft 1, inkWidth 20, inkTop -10 and inkHeight 10 puts the pen at
  // (39, 35), centring ink that spans 40 to 60 across and 25 to 35 down.
  switch (anchor)
  {
    case Anchor::InkCentre:
      penX = x - box.inkLeft - box.inkWidth / 2;
      penY = y - box.inkTop - box.inkHeight / 2;
      break;
    case Anchor::BaselineCentre:
      penX = x - box.width / 2;
      penY = y;
      break;
    case Anchor::BaselineLeft:
      penX = x;
      penY = y;
      break;
  }
}

template <typename Emit>
void WalkText(cairo_t* cr, Face face, double size, const std::string& utf8, double tracking, Emit emit)
{
  SetFont(cr, face, size);
  // Characters are measured one by one, so no kerning applies between them; tracking goes only
  // between characters, never after the last.
  double pen = 0;
  const std::vector<std::string> chars = Characters(utf8);
  for (size_t i = 0; i < chars.size(); ++i)
  {
    cairo_text_extents_t e;
    cairo_text_extents(cr, chars[i].c_str(), &e);
    emit(chars[i], pen, e);
    pen += e.x_advance + (i + 1 < chars.size() ? tracking : 0);
  }
}

} // namespace

void LoadFonts(const std::string& folder)
{
  if (!gFreeType && FT_Init_FreeType(&gFreeType) != 0)
    throw std::runtime_error("cannot start FreeType");
  gFaces[0] = LoadFace(folder + "/Roboto-Regular.ttf");
  gFaces[1] = LoadFace(folder + "/Roboto-Medium.ttf");
  gFaces[2] = LoadFace(folder + "/Roboto-Bold.ttf");
}

void SetFont(cairo_t* cr, Face face, double size)
{
  cairo_set_font_face(cr, gFaces[static_cast<size_t>(face)]);
  cairo_set_font_size(cr, size);
  // Unhinted outlines at fractional positions: the art is scaled by the editor anyway, and
  // hinting would snap letters differently from one label to the next.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

TextBox MeasureText(cairo_t* cr, Face face, double size, const std::string& utf8, double tracking)
{
  // Sentinels replaced by any inked glyph; inkless ones such as spaces still advance the width.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9, width = 0;
  WalkText(cr, face, size, utf8, tracking, [&](const std::string&, double pen, const cairo_text_extents_t& e) {
    if (e.width > 0 && e.height > 0)
    {
      left = std::min(left, pen + e.x_bearing);
      top = std::min(top, e.y_bearing);
      right = std::max(right, pen + e.x_bearing + e.width);
      bottom = std::max(bottom, e.y_bearing + e.height);
    }
    width = pen + e.x_advance;
  });
  // Empty text or only spaces: no ink, so the ink box is all zeros.
  if (right < left)
    return {width, 0, 0, 0, 0};
  return {width, left, top, right - left, bottom - top};
}

void ShowText(cairo_t* cr, Face face, double size, const std::string& utf8, double x, double y, Anchor anchor,
              const Rgba& colour, double tracking)
{
  // TextPath appends, so any earlier path is cleared here or it would be filled too.
  cairo_new_path(cr);
  TextPath(cr, face, size, utf8, x, y, anchor, tracking);
  SetColour(cr, colour);
  cairo_fill(cr);
}

void TextPath(cairo_t* cr, Face face, double size, const std::string& utf8, double x, double y, Anchor anchor,
              double tracking)
{
  // The walk below repeats the measuring walk's advances, so the outlines land where the anchored
  // box says.
  const TextBox box = MeasureText(cr, face, size, utf8, tracking);
  double penX = 0, penY = 0;
  PenOrigin(box, x, y, anchor, penX, penY);
  WalkText(cr, face, size, utf8, tracking, [&](const std::string& ch, double pen, const cairo_text_extents_t&) {
    cairo_move_to(cr, penX + pen, penY);
    cairo_text_path(cr, ch.c_str());
  });
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
  // Clamped to half the shorter side: w 30, h 10 and radius 8 give r 5 and round ends.
  const double r = std::min(radius, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// ---------------------------------------------------------------------------------------------
// Blur and shadows

namespace {

// One pass of a box filter of half-width r along rows (step 4 bytes) or columns (step stride).
void BoxPass(unsigned char* data, int count, int length, int lineStep, int pixelStep, int r)
{
  // Copied out because results go back into pixels the window still reads.
  std::vector<int> line(static_cast<size_t>(length) * 4);
  const int window = 2 * r + 1;
  for (int l = 0; l < count; ++l)
  {
    unsigned char* base = data + static_cast<ptrdiff_t>(l) * lineStep;
    for (int i = 0; i < length; ++i)
      for (int c = 0; c < 4; ++c)
        line[static_cast<size_t>(i) * 4 + c] = base[static_cast<ptrdiff_t>(i) * pixelStep + c];
    for (int c = 0; c < 4; ++c)
    {
      int sum = 0;
      // Pixels beyond the ends count as zero but the divisor stays the full window, so edges fade
      // towards transparent: r 2 at i 0 sums pixels 0 to 2 and divides by 5.
      for (int i = -r; i <= r; ++i)
        if (i >= 0 && i < length)
          sum += line[static_cast<size_t>(i) * 4 + c];
      for (int i = 0; i < length; ++i)
      {
        base[static_cast<ptrdiff_t>(i) * pixelStep + c] = static_cast<unsigned char>((sum + window / 2) / window);
        // Slides the window: the sample at i − r leaves and the one at i + r + 1 enters.
        const int out = i - r, in = i + r + 1;
        if (out >= 0)
          sum -= line[static_cast<size_t>(out) * 4 + c];
        if (in < length)
          sum += line[static_cast<size_t>(in) * 4 + c];
      }
    }
  }
}

} // namespace

void Blur(cairo_surface_t* surface, double sigmaPx)
{
  // Three box passes approximate a Gaussian; the box width follows from the deviation.
  const int r = static_cast<int>(std::lround((std::sqrt(4 * sigmaPx * sigmaPx + 1) - 1) / 2));
  if (r < 1)
    return;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // All four premultiplied channels are filtered alike, so colour stays consistent with alpha.
  for (int pass = 0; pass < 3; ++pass)
  {
    BoxPass(data, h, w, stride, 4, r);
    BoxPass(data, w, h, 4, stride, r);
  }
  cairo_surface_mark_dirty(surface);
}

void SoftShape(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double sigma,
               const Rgba& colour)
{
  cairo_surface_t* target = cairo_get_target(cr);
  // Same device size and cr's matrix, so the path lands on the same device pixels as it would on
  // the target, which must be an image surface.
  Surface mask = NewSurface(cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
  Context mc(cairo_create(mask.get()));
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_set_matrix(mc.get(), &m);
  cairo_translate(mc.get(), dx, dy);
  path(mc.get());
  cairo_set_source_rgba(mc.get(), 0, 0, 0, 1);
  cairo_fill(mc.get());
  // Ends the mask's drawing before Blur touches its raw pixels.
  mc.reset();
  // The determinant's square root turns a panel-pixel sigma into device pixels: at kScale 2 alone,
  // sigma 3 becomes 6.
  Blur(mask.get(), sigma * std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx)));

  cairo_save(cr);
  cairo_identity_matrix(cr);
  SetColour(cr, colour);
  cairo_mask_surface(cr, mask.get(), 0, 0);
  cairo_restore(cr);
}

Surface DrawStrip(double width, double height, int frames, const std::function<void(cairo_t*, int)>& draw)
{
  const int w = static_cast<int>(std::lround(width * kScale));
  const int h = static_cast<int>(std::lround(height * kScale));
  Surface strip = NewSurface(w, h * frames);
  Context sc(cairo_create(strip.get()));
  for (int k = 1; k <= frames; ++k)
  {
    Surface frame = NewSurface(w, h);
    {
      Context cr = NewContext(frame.get());
      draw(cr.get(), k);
    }
    cairo_surface_flush(frame.get());
    // sc is unscaled, so placement is in device pixels: with h 124, frame 2 starts at y 124.
    cairo_set_source_surface(sc.get(), frame.get(), 0, static_cast<double>(h) * (k - 1));
    cairo_rectangle(sc.get(), 0, static_cast<double>(h) * (k - 1), w, h);
    cairo_fill(sc.get());
  }
  cairo_surface_flush(strip.get());
  return strip;
}

} // namespace art

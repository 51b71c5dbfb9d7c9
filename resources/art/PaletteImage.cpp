/*
 * Saves a cairo surface as an 8-bit palette PNG. The premultiplied pixels become straight RGBA,
 * which libimagequant quantises to at most 256 colours with full dithering and remaps to palette
 * indices. The palette is reordered so translucent entries come first, the indices are renumbered
 * to match, and libpng writes the file. The returned stats give the palette size and the
 * quantisation error; failures to quantise, remap or write throw std::runtime_error naming the
 * path.
 */
#include "PaletteImage.h"

#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

// cairo stores premultiplied native-endian ARGB; libimagequant wants straight RGBA bytes.
std::vector<unsigned char> StraightRgba(cairo_surface_t* surface, int w, int h)
{
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
  {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x)
    {
      const uint32_t p = row[x];
      // Read as a native-endian word, alpha is the top byte and red, green and blue follow, which
      // the shift 16 − 8c picks for c 0, 1 and 2.
      const unsigned a = p >> 24;
      unsigned char* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      out[3] = static_cast<unsigned char>(a);
      // Fully transparent pixels carry no colour, and skipping them avoids dividing by zero.
      if (a == 0)
      {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c)
      {
        const unsigned v = (p >> (16 - 8 * c)) & 255;
        // Rounded un-premultiplication: a 128 and v 64 give (16320 + 64) / 128 = 128; capped at
        // 255 in case a channel exceeds alpha.
        out[c] = static_cast<unsigned char>(std::min(255u, (v * 255 + a / 2) / a));
      }
    }
  }
  return rgba;
}

struct LiqDeleter
{
  // One deleter type, with an overload for each libimagequant handle.
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libpng reports errors by longjmp, so this part holds no C++ objects of its own.
bool WriteIndexed(FILE* file, int w, int h, const png_color* plte, int colours, const png_byte* trns, int translucent,
                  const unsigned char* indices)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns nonzero when libpng later jumps back on an error, and both structs are freed
  // there.
  if (!info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  // No row filter, the usual choice for palette images, with maximum zlib effort.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_PLTE(png, info, plte, colours);
  // PNG treats indices past the tRNS table as opaque, so the table only needs the translucent
  // entries that were placed first.
  if (translucent > 0)
    png_set_tRNS(png, info, trns, translucent, nullptr);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, indices + static_cast<ptrdiff_t>(y) * w);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

QuantiseStats WritePalettePng(cairo_surface_t* surface, const std::string& path)
{
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  std::vector<unsigned char> rgba = StraightRgba(surface, w, h);

  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  liq_set_max_colors(attr.get(), 256);
  liq_set_speed(attr.get(), 1); // slowest, best palette: the art is drawn rarely
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
    throw std::runtime_error("cannot quantise " + path);
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);

  std::vector<unsigned char> indices(static_cast<size_t>(w) * h);
  if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
    throw std::runtime_error("cannot remap " + path);
  const liq_palette* palette = liq_get_palette(result.get());

  // Translucent entries go first so the transparency table stops at the last of them.
  std::vector<int> order(palette->count);
  std::iota(order.begin(), order.end(), 0);
  // Stable, so each group keeps the quantiser's order: alphas 255, 0, 255, 128 give order 1, 3, 0,
  // 2 and the transparency table 0, 128.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return (palette->entries[a].a < 255) > (palette->entries[b].a < 255); });
  std::vector<unsigned char> remap(palette->count);
  std::vector<png_color> plte(palette->count);
  std::vector<png_byte> trns;
  for (unsigned i = 0; i < palette->count; ++i)
  {
    const liq_color& c = palette->entries[order[i]];
    // remap takes each old index to its new position and is used to renumber every pixel below.
    remap[order[i]] = static_cast<unsigned char>(i);
    plte[i] = {c.r, c.g, c.b};
    if (c.a < 255)
      trns.push_back(c.a);
  }
  for (unsigned char& index : indices)
    index = remap[index];

  // fclose runs when leaving scope, even on the throw, and not for a null handle.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file || !WriteIndexed(file.get(), w, h, plte.data(), static_cast<int>(plte.size()), trns.data(),
                             static_cast<int>(trns.size()), indices.data()))
    throw std::runtime_error("cannot write " + path);

  QuantiseStats stats;
  stats.colours = static_cast<int>(palette->count);
  stats.error = liq_get_quantization_error(result.get());
  return stats;
}

} // namespace art

/*
 * Reads PNG bytes two ways for the tests. ReadPngFacts walks the raw chunks after the eight-byte
 * signature and records header, palette and transparency facts without decoding. DecodePng uses
 * libpng's simplified API to produce straight RGBA rows. Either one returns a default result on
 * failure.
 */
#include "PngImage.h"

#include <png.h>

#include <cstring>

namespace {

uint32_t BigEndian32(const unsigned char* p)
{
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

} // namespace

PngFacts ReadPngFacts(const std::vector<unsigned char>& bytes)
{
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  PngFacts facts;
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return facts;
  facts.signature = true;
  for (size_t at = 8; at + 12 <= bytes.size();)
  {
    const uint32_t length = BigEndian32(&bytes[at]);
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const unsigned char* data = &bytes[at + 8];
    // A chunk whose declared length runs past the end stops the walk, keeping the facts gathered
    // so far; each chunk carries 12 bytes of length, type and CRC around its data.
    if (at + 12 + length > bytes.size())
      break;
    if (type == "IHDR" && length >= 13)
    {
      facts.width = BigEndian32(data);
      facts.height = BigEndian32(data + 4);
      facts.bitDepth = data[8];
      facts.colourType = data[9];
      facts.interlace = data[12];
    }
    else if (type == "PLTE")
      facts.paletteEntries = length / 3;
    else if (type == "tRNS")
    {
      facts.hasTransparencyTable = true;
      facts.transparencyEntries = length;
    }
    else if (type == "IEND")
      break;
    at += 12 + length;
  }
  return facts;
}

RgbaImage DecodePng(const std::vector<unsigned char>& bytes, std::string* error)
{
  RgbaImage out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
  {
    if (error)
      *error = image.message;
    return out;
  }
  // Asking for RGBA makes libpng expand the palette and any transparency table to 4 bytes a pixel,
  // which is the size PNG_IMAGE_SIZE then returns.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
  {
    if (error)
      *error = image.message;
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels = std::move(pixels);
  return out;
}

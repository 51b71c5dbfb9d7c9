// Reading the stored bitmaps in tests: the PNG header facts straight from the chunks, and the
// pixels decoded by libpng to straight RGBA, the way the editor's graphics layer decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngFacts
{
  bool signature = false;
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = -1, interlace = -1;
  size_t paletteEntries = 0; // PLTE length / 3
  size_t transparencyEntries = 0;
  bool hasTransparencyTable = false;
};

PngFacts ReadPngFacts(const std::vector<unsigned char>& bytes);

struct RgbaImage
{
  int width = 0, height = 0;
  std::vector<unsigned char> pixels; // 4 bytes a pixel, rows top to bottom

  const unsigned char* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  // Rec. 601 luma of a pixel, 0 … 255.
  double Luma(int x, int y) const
  {
    const unsigned char* p = At(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
};

// Empty image (width 0) when libpng cannot decode the bytes; `error` then says why.
RgbaImage DecodePng(const std::vector<unsigned char>& bytes, std::string* error = nullptr);

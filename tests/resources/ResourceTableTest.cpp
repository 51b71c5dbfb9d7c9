// The embedded table: exactly the editor's eight bitmaps and its font, stored the way the
// graphics layer expects to find and decode them.
#include "PngImage.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using iplug::EmbeddedResource;
using iplug::FindResource;

namespace {

struct BitmapRow
{
  const char* resourceName;
  int width, height, frames;
};

// Pixel sizes and frame counts of the double-resolution art.
const BitmapRow kBitmaps[] = {
  {"BG@2X.PNG", 1150, 666, 1},    {"PWR@2X.PNG", 66, 248, 2},     {"MIC@2X.PNG", 60, 240, 2},
  {"PHS@2X.PNG", 60, 240, 2},     {"GAIN@2X.PNG", 210, 2730, 13}, {"OUT@2X.PNG", 210, 12810, 61},
  {"FLT@2X.PNG", 210, 1050, 5},   {"OVER@2X.PNG", 392, 84, 2},
};

std::vector<unsigned char> Bytes(const EmbeddedResource* r) { return {r->data, r->data + r->size}; }

uint32_t BigEndian32(const unsigned char* p)
{
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

} // namespace

TEST(ResourceTable, HoldsExactlyTheEightBitmapsAndTheFont)
{
  std::set<std::string> expected;
  for (const BitmapRow& row : kBitmaps)
    expected.insert(std::string("PNG ") + row.resourceName);
  expected.insert("TTF ROBOTO-REGULAR.TTF");

  std::set<std::string> stored;
  for (size_t i = 0; i < iplug::kEmbeddedResourceCount; ++i)
  {
    const EmbeddedResource& r = iplug::kEmbeddedResources[i];
    EXPECT_GT(r.size, 0u) << r.name;
    EXPECT_NE(r.data, nullptr) << r.name;
    stored.insert(std::string(r.type) + " " + r.name);
  }
  EXPECT_EQ(iplug::kEmbeddedResourceCount, 9u);
  EXPECT_EQ(stored, expected); // names and types in capitals, no duplicates
}

// Every bitmap: 8-bit palette, not interlaced, the table's pixel size; the strips carry a
// transparency table and soft edges, the background is opaque.
TEST(ResourceTable, BitmapsArePalettePngsOfTheirSizes)
{
  for (const BitmapRow& row : kBitmaps)
  {
    SCOPED_TRACE(row.resourceName);
    const EmbeddedResource* r = FindResource(row.resourceName, "PNG");
    ASSERT_NE(r, nullptr);
    const std::vector<unsigned char> bytes = Bytes(r);
    const PngFacts facts = ReadPngFacts(bytes);
    ASSERT_TRUE(facts.signature);
    EXPECT_EQ(facts.width, static_cast<uint32_t>(row.width));
    EXPECT_EQ(facts.height, static_cast<uint32_t>(row.height));
    EXPECT_EQ(facts.bitDepth, 8);
    EXPECT_EQ(facts.colourType, 3); // indexed colour
    EXPECT_EQ(facts.interlace, 0);
    EXPECT_GE(facts.paletteEntries, 2u);
    EXPECT_EQ(row.height % row.frames, 0) << "frames must divide the strip evenly";

    std::string error;
    const RgbaImage image = DecodePng(bytes, &error);
    ASSERT_EQ(image.width, row.width) << error;
    ASSERT_EQ(image.height, row.height);

    size_t transparent = 0, partial = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
    {
      transparent += image.pixels[i] == 0;
      partial += image.pixels[i] > 0 && image.pixels[i] < 255;
    }
    const bool strip = std::string(row.resourceName) != "BG@2X.PNG";
    if (!strip)
    {
      EXPECT_FALSE(facts.hasTransparencyTable);
      EXPECT_EQ(transparent + partial, 0u) << "the background must be opaque";
      continue;
    }
    EXPECT_TRUE(facts.hasTransparencyTable);
    EXPECT_LE(facts.transparencyEntries, facts.paletteEntries);
    EXPECT_GT(partial, 0u) << "edges must be anti-aliased";
    // Every frame fades out before its border, so no shadow or glow is cut off by the frame
    // and the background shows all round it.
    const int frameHeight = row.height / row.frames;
    for (int k = 0; k < row.frames; ++k)
    {
      const int top = k * frameHeight, bottom = top + frameHeight - 1;
      int opaqueBorder = 0;
      for (int x = 0; x < row.width; ++x)
        opaqueBorder += (image.At(x, top)[3] != 0) + (image.At(x, bottom)[3] != 0);
      for (int y = top; y <= bottom; ++y)
        opaqueBorder += (image.At(0, y)[3] != 0) + (image.At(row.width - 1, y)[3] != 0);
      EXPECT_EQ(opaqueBorder, 0) << "frame " << k + 1 << " has visible pixels on its border";
    }
  }
}

// Debian's Roboto Regular is a larger build (305608 bytes in fonts-roboto-unhinted
// 2:0~20170802-3) than the 38764-byte file the editor was first made with, so the test holds it
// to what matters: a TrueType font with glyph outlines and 2048 units per em.
TEST(ResourceTable, FontIsATrueTypeRobotoWithOutlines)
{
  const EmbeddedResource* r = FindResource("ROBOTO-REGULAR.TTF", "TTF");
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->size, 12u);
  EXPECT_EQ(BigEndian32(r->data), 0x00010000u) << "TrueType outlines, not CFF";

  const unsigned tables = (r->data[4] << 8) | r->data[5];
  ASSERT_GE(r->size, 12u + 16u * tables);
  std::set<std::string> tags;
  uint32_t headOffset = 0;
  for (unsigned i = 0; i < tables; ++i)
  {
    const unsigned char* entry = r->data + 12 + 16 * i;
    const std::string tag(reinterpret_cast<const char*>(entry), 4);
    tags.insert(tag);
    EXPECT_LE(size_t{BigEndian32(entry + 8)} + BigEndian32(entry + 12), r->size) << tag << " lies outside the file";
    if (tag == "head")
      headOffset = BigEndian32(entry + 8);
  }
  for (const char* tag : {"glyf", "loca", "cmap", "head", "hmtx", "name"})
    EXPECT_EQ(tags.count(tag), 1u) << tag;
  ASSERT_NE(headOffset, 0u);
  ASSERT_LE(headOffset + 20u, r->size);
  EXPECT_EQ((r->data[headOffset + 18] << 8) | r->data[headOffset + 19], 2048) << "units per em";
}

// Fonts registered under identifiers, each a cairo font face made from the bytes of a TrueType
// file through FreeType.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

class FontRegistry
{
public:
  FontRegistry() = default;
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // Registers the font in `bytes` under `id`, replacing an earlier one. False when FreeType
  // cannot read the bytes as a font; the identifier then stays as it was.
  bool Add(const std::string& id, const std::vector<unsigned char>& bytes);
  // The face registered under `id`, or nullptr. The registry keeps the reference.
  cairo_font_face_t* Find(const std::string& id) const;

private:
  std::map<std::string, cairo_font_face_t*> mFaces;
};

} // namespace igraphics
} // namespace iplug

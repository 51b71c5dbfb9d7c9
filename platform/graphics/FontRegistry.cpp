#include "FontRegistry.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace iplug {
namespace igraphics {

namespace {

// One FreeType library for the process. It is never released: cairo may keep a face (and so
// the library) alive in its font caches after every context that used it is gone.
std::mutex gFreeTypeMutex;

FT_Library FreeTypeLibrary()
{
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
      lib = nullptr;
    return lib;
  }();
  return library;
}

// What must outlive the cairo face: FreeType reads glyphs from the bytes on demand.
struct FaceData
{
  std::vector<unsigned char> bytes;
  FT_Face face = nullptr;
};

const cairo_user_data_key_t kFaceDataKey{};

void DestroyFaceData(void* data)
{
  auto* faceData = static_cast<FaceData*>(data);
  {
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    FT_Done_Face(faceData->face);
  }
  delete faceData;
}

} // namespace

FontRegistry::~FontRegistry()
{
  for (auto& entry : mFaces)
    cairo_font_face_destroy(entry.second);
}

bool FontRegistry::Add(const std::string& id, const std::vector<unsigned char>& bytes)
{
  FT_Library library = FreeTypeLibrary();
  if (!library || bytes.empty())
    return false;

  auto* data = new FaceData{bytes, nullptr};
  FT_Error error;
  {
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    error = FT_New_Memory_Face(library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0, &data->face);
  }
  if (error != 0)
  {
    delete data;
    return false;
  }

  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(data->face, 0);
  if (cairo_font_face_set_user_data(face, &kFaceDataKey, data, DestroyFaceData) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(face);
    DestroyFaceData(data);
    return false;
  }

  auto [it, inserted] = mFaces.emplace(id, face);
  if (!inserted)
  {
    cairo_font_face_destroy(it->second);
    it->second = face;
  }
  return true;
}

cairo_font_face_t* FontRegistry::Find(const std::string& id) const
{
  auto it = mFaces.find(id);
  return it == mFaces.end() ? nullptr : it->second;
}

} // namespace igraphics
} // namespace iplug

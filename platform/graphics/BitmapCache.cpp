#include "BitmapCache.h"

#include "platform/resources/Resources.h"

#include <cctype>

namespace iplug {
namespace igraphics {

namespace {

// Only PNG art is decoded; anything else is refused before it is searched for.
bool HasPNGExtension(const std::string& name)
{
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || name.size() - dot != 4)
    return false;
  const char* png = "png";
  for (size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) != png[i])
      return false;
  return true;
}

} // namespace

std::shared_ptr<const APIBitmap> BitmapCache::Load(const std::string& name, int targetScale)
{
  const Key key(name, targetScale);
  if (auto hit = mByTarget.find(key); hit != mByTarget.end())
    return hit->second;
  if (!HasPNGExtension(name) || targetScale < 1)
    return nullptr;

  LocatedBitmap located = LocateBitmap(name, targetScale);
  if (!located.found || located.scale < 1)
    return nullptr;

  // Another target may already have found the same art (targets 1 and 2 both find the
  // double-resolution images): share that decode.
  std::shared_ptr<const APIBitmap>& image = mByFoundScale[Key(name, located.scale)];
  if (!image)
  {
    cairo_surface_t* surface = DecodePNG(located.bytes);
    if (!surface)
    {
      mByFoundScale.erase(Key(name, located.scale));
      return nullptr;
    }
    ++mNumDecoded;
    image = std::make_shared<const APIBitmap>(surface, located.scale);
  }
  mByTarget[key] = image;
  return image;
}

} // namespace igraphics
} // namespace iplug

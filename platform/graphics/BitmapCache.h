// The graphics context's bitmap cache: decoded images by lookup name and scale, kept for the
// life of the context so that every control sharing a strip shares one image.
#pragma once

#include "IBitmap.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace iplug {
namespace igraphics {

class BitmapCache
{
public:
  // The image for a lookup name at a target scale (1 or more): the cached one when this name
  // was loaded for this target before, else the result of the scale search, decoded once per
  // name and scale found. nullptr when nothing is found or the data is not a PNG image.
  std::shared_ptr<const APIBitmap> Load(const std::string& name, int targetScale);

  // How many images have been decoded so far.
  int NumDecoded() const { return mNumDecoded; }

private:
  using Key = std::pair<std::string, int>;
  std::map<Key, std::shared_ptr<const APIBitmap>> mByTarget;
  std::map<Key, std::shared_ptr<const APIBitmap>> mByFoundScale;
  int mNumDecoded = 0;
};

} // namespace igraphics
} // namespace iplug

// Bitmap handles: a decoded image shared by every handle that loaded it, plus what a control
// needs to cut frames out of it.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

// One decoded image at the scale it was found at. Owns a reference to the cairo image surface
// (32-bit premultiplied ARGB, palette and transparency expanded).
class APIBitmap
{
public:
  APIBitmap(cairo_surface_t* surface, int scale);
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  cairo_surface_t* GetSurface() const { return mSurface; }
  int GetScale() const { return mScale; }
  int PixelWidth() const;
  int PixelHeight() const;

private:
  cairo_surface_t* mSurface;
  int mScale;
};

// Decodes PNG bytes; nullptr when they are not a PNG image cairo can read.
cairo_surface_t* DecodePNG(const std::vector<unsigned char>& bytes);

// What a control holds: the image, its frame count and layout and the lookup name it was
// loaded by (to load it again at another scale). A default-constructed handle is empty.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> image, int nFrames, bool framesAreHorizontal, const std::string& name);

  bool IsValid() const { return mImage != nullptr && mN > 0; }
  const APIBitmap* GetAPIBitmap() const { return mImage.get(); }

  // Unscaled sizes: pixels divided by the scale found, in whole numbers.
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  // One frame, unscaled.
  int FW() const { return mN > 0 && mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mN > 0 && !mFramesAreHorizontal ? mH / mN : mH; }
  int GetScale() const { return mImage ? mImage->GetScale() : 0; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const std::string& GetResourceName() const { return mName; }

private:
  std::shared_ptr<const APIBitmap> mImage;
  int mW = 0;
  int mH = 0;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

} // namespace igraphics
} // namespace iplug

/*
 * Wraps cairo image surfaces. APIBitmap owns one surface reference and reads its pixel size.
 * DecodePNG hands a byte vector to cairo's PNG stream reader through a moving cursor. IBitmap's
 * constructor works out the unscaled size from the shared image and its scale.
 */
#include "IBitmap.h"

#include <cstring>

namespace iplug {
namespace igraphics {

APIBitmap::APIBitmap(cairo_surface_t* surface, int scale) : mSurface(surface), mScale(scale) {}

APIBitmap::~APIBitmap()
{
  // Releases the one reference passed in at construction; copying is deleted so it is released
  // only once.
  cairo_surface_destroy(mSurface);
}

int APIBitmap::PixelWidth() const
{
  return cairo_image_surface_get_width(mSurface);
}

int APIBitmap::PixelHeight() const
{
  return cairo_image_surface_get_height(mSurface);
}

namespace {

struct ByteReader
{
  const std::vector<unsigned char>* bytes;
  size_t pos;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length)
{
  auto* reader = static_cast<ByteReader*>(closure);
  // pos only advances after this check passes, so it never exceeds size and the subtraction cannot
  // wrap. A short read reports an error, which cairo turns into an error surface.
  if (reader->bytes->size() - reader->pos < length)
    return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->pos, length);
  reader->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

cairo_surface_t* DecodePNG(const std::vector<unsigned char>& bytes)
{
  ByteReader reader{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
  // On failure cairo hands back an error surface rather than nullptr, and that surface still has
  // to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

IBitmap::IBitmap(std::shared_ptr<const APIBitmap> image, int nFrames, bool framesAreHorizontal,
                 const std::string& name)
  : mImage(std::move(image))
  , mN(nFrames < 1 ? 1 : nFrames)
  , mFramesAreHorizontal(framesAreHorizontal)
  , mName(name)
{
  // Without an image, mN is set to 0 so that IsValid fails. A frame count below 1 was already
  // raised to 1.
  if (mImage)
  {
    // Integer division: a 301-pixel-wide image found at scale 2 gives W 150.
    mW = mImage->PixelWidth() / mImage->GetScale();
    mH = mImage->PixelHeight() / mImage->GetScale();
  }
  else
    mN = 0;
}

} // namespace igraphics
} // namespace iplug

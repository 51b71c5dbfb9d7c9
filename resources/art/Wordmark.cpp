// The oversampling switch is the maker's wordmark along the bottom edge: printed light grey
// while off, lit red while on.
#include "Art.h"

namespace art {

namespace {

constexpr const char* kWordmark = "VELTMARK";
constexpr double kSize = 12.5;
constexpr double kTracking = 3.6;

void DrawWordmark(cairo_t* cr, bool on)
{
  const double cx = kOversamplingRect.Width() / 2, cy = kOversamplingRect.Height() / 2;
  auto text = [&](cairo_t* c) { TextPath(c, Face::Bold, kSize, kWordmark, cx, cy, Anchor::InkCentre, kTracking); };
  if (on)
  {
    SoftShape(cr, text, 0, 0, 1.5, Hex(0xff3b2a, 0.6));
    ShowText(cr, Face::Bold, kSize, kWordmark, cx, cy, Anchor::InkCentre, Hex(0xf0483a), kTracking);
  }
  else
  {
    SoftShape(cr, text, 0, 0.6, 0.5, Hex(0x000000, 0.55));
    ShowText(cr, Face::Bold, kSize, kWordmark, cx, cy, Anchor::InkCentre, Hex(0xc6cbd1), kTracking);
  }
}

} // namespace

Surface DrawWordmarkStrip()
{
  return DrawStrip(kOversamplingRect.Width(), kOversamplingRect.Height(), kSwitchFrames,
                   [](cairo_t* cr, int frame) { DrawWordmark(cr, frame == 2); });
}

} // namespace art

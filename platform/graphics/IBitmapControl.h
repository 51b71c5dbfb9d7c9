// A control that shows one frame of a bitmap for its value; with no parameter, the panel's
// background. The base of the bitmap switch and knob.
#pragma once

#include "IBitmap.h"
#include "IControl.h"

namespace iplug {
namespace igraphics {

class IBitmapControl : public IControl
{
public:
  // The rectangle is the top-left corner plus one frame of the bitmap. An empty bitmap gives
  // an empty rectangle, which draws nothing and takes no mouse events.
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(cairo_t* cr) override;
  void OnRescale() override;

  const IBitmap& GetBitmap() const { return mBitmap; }
  // The frame (1 .. N) the current value shows.
  int GetFrame() const;

protected:
  IBitmap mBitmap;
};

} // namespace igraphics
} // namespace iplug

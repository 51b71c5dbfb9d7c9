// The redraw clock's work: which parts of the panel need drawing, and drawing them so that a
// partial redraw gives exactly the pixels a full one would.
#include "IGraphics.h"

#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "platform/IPlugAPIBase.h"

#include <algorithm>
#include <cmath>

namespace iplug {
namespace igraphics {

void IGraphics::SetDrawTarget(cairo_surface_t* surface)
{
  if (surface)
    cairo_surface_reference(surface);
  if (mTarget)
    cairo_surface_destroy(mTarget);
  mTarget = surface;
  SetAllControlsDirty();
}

cairo_surface_t* IGraphics::GetDrawTarget()
{
  if (mTarget)
    return mTarget;
  if (!mOwnSurface || cairo_image_surface_get_width(mOwnSurface) != mWindowWidth ||
      cairo_image_surface_get_height(mOwnSurface) != mWindowHeight)
  {
    if (mOwnSurface)
      cairo_surface_destroy(mOwnSurface);
    mOwnSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, mWindowWidth), std::max(1, mWindowHeight));
    SetAllControlsDirty();
  }
  return mOwnSurface;
}

void IGraphics::MarkRegionDirty(const IRECT& region)
{
  if (!region.Empty())
    mDirtyRegions.push_back(region);
}

bool IGraphics::IsDirty() const
{
  if (mFullRedraw || !mDirtyRegions.empty())
    return true;
  for (const auto& control : mControls)
    if (control->IsDirty())
      return true;
  return (mCornerResizer && mCornerResizer->IsDirty()) || (mBubble && mBubble->IsDirty());
}

std::vector<IRECT> IGraphics::DirtyRegions() const
{
  std::vector<IRECT> rects = mDirtyRegions;
  auto add = [&rects](const IControl& control) {
    if (control.IsDirty() && !control.GetRECT().Empty())
      rects.push_back(control.GetRECT());
  };
  for (const auto& control : mControls)
    add(*control);
  if (mCornerResizer)
    add(*mCornerResizer);
  if (mBubble)
    add(*mBubble);

  // Overlapping rectangles become one, so that nothing is drawn twice for them; separate
  // ones stay separate, so that a control between two of them is not drawn at all.
  bool merged = true;
  while (merged)
  {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (rects[i].Intersects(rects[j]))
        {
          rects[i] = rects[i].Union(rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  return rects;
}

void IGraphics::ClearDirty()
{
  mFullRedraw = false;
  mDirtyRegions.clear();
  ForAllControls([](IControl& control) { control.ClearDirty(); });
}

void IGraphics::DrawRegion(cairo_t* cr, const IRECT& region)
{
  const double s = GetTotalScale();
  // The clip covers whole screen pixels: every pixel in it is cleared and drawn again by all
  // controls that reach it, which is what makes a partial redraw match a full one.
  const double x0 = std::floor(region.L * s), y0 = std::floor(region.T * s);
  const double x1 = std::ceil(region.R * s), y1 = std::ceil(region.B * s);
  if (!(x1 > x0 && y1 > y0))
    return;
  const IRECT clip(static_cast<float>(x0 / s), static_cast<float>(y0 / s), static_cast<float>(x1 / s),
                   static_cast<float>(y1 / s));

  cairo_save(cr);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, s, s);

  ForAllControls([&](IControl& control) {
    const IRECT& r = control.GetRECT();
    if (!control.IsVisible() || !r.Intersects(clip))
      return;
    cairo_save(cr);
    // A control draws within its own rectangle only, so that marking it covers all it drew.
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    cairo_clip(cr);
    control.Draw(cr);
    control.DrawHighlight(cr);
    cairo_restore(cr);
  });
  cairo_restore(cr);
}

void IGraphics::DrawAll(cairo_t* cr)
{
  DrawRegion(cr, GetBounds());
}

bool IGraphics::Tick()
{
  mDelegate.DrainParamChangesForEditor();

  // A screen change while a button is held would rescale the panel under the pointer.
  if (!mButtonHeld)
    SetScreenScale(ScreenFactorForDPI(mWindowDPI));

  if (mBubble)
    mBubble->OnTick(mMouseCapture && mMouseCapture == mBubble->GetCaller(), std::max(1, mFPS / 2));

  cairo_surface_t* target = GetDrawTarget();
  const std::vector<IRECT> regions = mFullRedraw ? std::vector<IRECT>{GetBounds()} : DirtyRegions();
  if (regions.empty())
    return false;

  cairo_t* cr = cairo_create(target);
  for (const IRECT& region : regions)
    DrawRegion(cr, region);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  ClearDirty();

  if (mWindow)
  {
    const float s = GetTotalScale();
    std::vector<IRECT> screen;
    for (const IRECT& r : regions)
      screen.emplace_back(std::floor(r.L * s), std::floor(r.T * s), std::ceil(r.R * s), std::ceil(r.B * s));
    mWindow->OnDrawn(screen);
  }
  return true;
}

} // namespace igraphics
} // namespace iplug

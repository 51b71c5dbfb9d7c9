/*
 * The editor context. It keeps the panel size in unscaled units, a draw scale and a screen scale,
 * and derives the window size in pixels from them. It owns the control list, plus a corner resizer
 * and a bubble kept outside it. It also loads bitmaps and fonts and routes parameter values from
 * the delegate to controls. Resize and SetScreenScale change the size; both recompute the window
 * size and mark all controls dirty, and Resize also tells the delegate.
 */
#include "IGraphics.h"

#include "IBitmapControl.h"
#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "platform/IPlugAPIBase.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace iplug {
namespace igraphics {

// The draw scale may range from half to double the scale given here.
IGraphics::IGraphics(IPlugAPIBase& delegate, int width, int height, int fps, float scale)
  : mDelegate(delegate)
  , mWidth(width)
  , mHeight(height)
  , mInitialWidth(width)
  , mInitialHeight(height)
  , mMinWidth(delegate.GetConfig().plugMinWidth)
  , mMaxWidth(delegate.GetConfig().plugMaxWidth)
  , mMinHeight(delegate.GetConfig().plugMinHeight)
  , mMaxHeight(delegate.GetConfig().plugMaxHeight)
  , mDrawScale(scale)
  , mMinScale(scale / 2.0f)
  , mMaxScale(scale * 2.0f)
  , mFPS(fps)
{
  // A configuration without an editor range leaves the panel at its own size.
  if (mMinWidth <= 0 || mMaxWidth < mMinWidth)
    mMinWidth = mMaxWidth = width;
  if (mMinHeight <= 0 || mMaxHeight < mMinHeight)
    mMinHeight = mMaxHeight = height;
  // No one is listening yet: just record the window size.
  mWindowWidth = static_cast<int>(mScreenScale * static_cast<int>(mDrawScale * mWidth));
  // The draw-scaled size is truncated first, then multiplied by the screen scale: width 300 at
  // draw scale 1.5 and screen scale 1.25 gives 450, then 562.
  mWindowHeight = static_cast<int>(mScreenScale * static_cast<int>(mDrawScale * mHeight));
}

IGraphics::~IGraphics()
{
  // Each surface holds its own reference, released separately.
  if (mTarget)
    cairo_surface_destroy(mTarget);
  if (mOwnSurface)
    cairo_surface_destroy(mOwnSurface);
}

IGraphics* MakeGraphics(IPlugAPIBase& delegate, int width, int height, int fps, float scale)
{
  // The caller owns the returned object.
  return new IGraphics(delegate, width, height, fps, scale);
}

// ---- Size and scale

float IGraphics::ScreenFactorForDPI(double dotsPerInch)
{
  // 96 dpi is factor 1, 144 dpi is 1.5; a missing or non-positive dpi gives 1.
  return dotsPerInch > 0.0 ? static_cast<float>(dotsPerInch / 96.0) : 1.0f;
}

void IGraphics::Resize(int width, int height, float scale)
{
  // std::clamp needs min <= max, which the constructor guarantees by collapsing a missing range to
  // the first size.
  width = std::clamp(width, mMinWidth, mMaxWidth);
  height = std::clamp(height, mMinHeight, mMaxHeight);
  // Comparisons first so that a NaN scale is held at the smallest rather than stored.
  if (!(scale >= mMinScale))
    scale = mMinScale;
  if (scale > mMaxScale)
    scale = mMaxScale;
  // Nothing is redrawn or reported when the clamped values match the current ones.
  if (width == mWidth && height == mHeight && scale == mDrawScale)
    return;

  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  // Only the corner resizer is rescaled on a draw-scale change; the other controls are only marked
  // dirty.
  if (mCornerResizer)
    mCornerResizer->OnRescale();
  UpdateWindowSize();
  SetAllControlsDirty();
  mDelegate.OnEditorResized(*this);
}

void IGraphics::SetScreenScale(float factor)
{
  // Rejects zero, negative and NaN factors, and ignores a repeat of the current one.
  if (!(factor > 0.0f) || factor == mScreenScale)
    return;
  mScreenScale = factor;
  UpdateWindowSize();
  // Controls reload their art for the new screen scale, for example bitmaps loaded at a larger
  // scale.
  RescaleControls();
  SetAllControlsDirty();
}

void IGraphics::UpdateWindowSize()
{
  mWindowWidth = static_cast<int>(mScreenScale * static_cast<int>(mDrawScale * mWidth));
  mWindowHeight = static_cast<int>(mScreenScale * static_cast<int>(mDrawScale * mHeight));
  if (mWindow)
    mWindow->SetWindowSize(mWindowWidth, mWindowHeight);
  if (mHostView)
    mHostView->SetViewSize(mWindowWidth, mWindowHeight);
}

void IGraphics::SetWindow(IGraphicsWindow* window)
{
  mWindow = window;
  if (mWindow)
  {
    // A window set later picks up the size and cursor already recorded.
    mWindow->SetWindowSize(mWindowWidth, mWindowHeight);
    mWindow->SetCursor(mCursor);
  }
}

// ---- Layout

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  // A second call replaces, and so destroys, the previous resizer; it is never in mControls.
  mCornerResizer = std::make_unique<ICornerResizerControl>(size, color, mouseOverColor, dragColor);
  mCornerResizer->Attach(this, kNoTag, "");
}

IControl* IGraphics::AttachBackground(const char* name)
{
  IBitmap bitmap = LoadBitmap(name, 1, false);
  if (!bitmap.IsValid())
    return nullptr;
  // Inserted at the front of the list so it is drawn first, beneath every other control; returns
  // nullptr when the bitmap cannot be loaded.
  auto& slot = *mControls.insert(mControls.begin(), std::make_unique<IBitmapControl>(0.0f, 0.0f, bitmap));
  slot->Attach(this, kNoTag, "");
  return slot.get();
}

// The argument is ignored and multi-touch stays off.
void IGraphics::EnableMultiTouch(bool)
{
  // No digitiser reports multi-touch input to this layer.
  mMultiTouchEnabled = false;
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  // The old bubble's area is marked before it is replaced, so its pixels are repainted.
  if (mBubble)
    MarkRegionDirty(mBubble->GetRECT());
  mBubble = std::make_unique<IBubbleControl>(text);
  mBubble->Attach(this, kNoTag, "");
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  const std::vector<unsigned char> bytes = LocateFont(fileName);
  // An empty result from LocateFont fails without reaching the registry.
  return !bytes.empty() && mFonts.Add(fontID, bytes);
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  // A target of 0 picks the screen scale rounded up, at least 1: 1.25 asks for scale 2.
  if (targetScale == 0)
    targetScale = std::max(1, static_cast<int>(std::ceil(mScreenScale)));
  std::shared_ptr<const APIBitmap> image = mBitmapCache.Load(name, targetScale);
  if (!image)
    return IBitmap();
  return IBitmap(std::move(image), nStates, framesAreHorizontal, name);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& bitmap)
{
  IBitmap reloaded = LoadBitmap(bitmap.GetResourceName().c_str(), bitmap.N(), bitmap.GetFramesAreHorizontal());
  // Keeps the old handle when reloading fails.
  return reloaded.IsValid() ? reloaded : bitmap;
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  // The context takes ownership of the raw pointer.
  mControls.emplace_back(control);
  control->Attach(this, tag, group ? group : "");
  return control;
}

IControl* IGraphics::GetControl(int idx) const
{
  // An out-of-range index gives nullptr.
  if (idx < 0 || idx >= NControls())
    return nullptr;
  return mControls[static_cast<size_t>(idx)].get();
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func)
{
  // The list first, then the resizer, then the bubble.
  for (auto& control : mControls)
    func(*control);
  if (mCornerResizer)
    func(*mCornerResizer);
  if (mBubble)
    func(*mBubble);
}

void IGraphics::RescaleControls()
{
  ForAllControls([](IControl& control) { control.OnRescale(); });
}

// ---- Values from the host side

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue)
{
  for (auto& control : mControls)
    if (control->GetParamIdx() == paramIdx)
    {
      // The control held by the mouse is not overwritten mid-drag; the flag records that a change
      // was skipped.
      if (control.get() == mMouseCapture)
        mCaptureMissedChange = true;
      else
        control->SetValueFromDelegate(normalizedValue);
    }
}

void IGraphics::SetHostHighlight(int paramIdx, bool highlighted, int colour)
{
  // Every listed control sharing the parameter is highlighted; the resizer and the bubble are not
  // in this list.
  for (auto& control : mControls)
    if (control->GetParamIdx() == paramIdx)
      control->SetHighlight(highlighted, colour);
}

} // namespace igraphics
} // namespace iplug

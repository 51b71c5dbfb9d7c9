// The graphics context: the editor's panel with its controls, drawn through cairo. It keeps
// the panel's size, draw scale and screen factor, the control list (background at the bottom,
// the corner resizer and the value bubble apart and on top), the bitmap cache and the fonts;
// it turns mouse events in screen pixels into control events, and draws the controls marked
// for redrawing at each tick of the redraw clock.
//
// A window (or a test) drives it: mouse events through OnMouse*, the clock through Tick(),
// prompts and the cursor through an IGraphicsWindow. All calls belong to one thread, the
// editor's: other threads reach it only through its delegate, which it reads at each tick.
#pragma once

#include "BitmapCache.h"
#include "FontRegistry.h"
#include "GraphicsTypes.h"
#include "IBitmap.h"
#include "IControl.h"
#include "IGraphicsWindow.h"
#include "platform/IEditorDelegate.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

namespace iplug {
class IPlugAPIBase;

namespace igraphics {

class IBubbleControl;
class ICornerResizerControl;

class IGraphics : public IEditorView
{
public:
  // Width and height in unscaled pixels. The size limits are the delegate's configured
  // editor range, the scale limits half and twice the initial draw scale.
  IGraphics(IPlugAPIBase& delegate, int width, int height, int fps = 60, float scale = 1.0f);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IPlugAPIBase& GetDelegate() const { return mDelegate; }

  // ---- Size and scale
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int GetInitialWidth() const { return mInitialWidth; }
  int GetInitialHeight() const { return mInitialHeight; }
  IRECT GetBounds() const { return IRECT(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  int FPS() const { return mFPS; }
  // The window's size in screen pixels: trunc(factor * trunc(scale * size)).
  int WindowWidth() const { return mWindowWidth; }
  int WindowHeight() const { return mWindowHeight; }

  // Holds the size and scale within their limits; when anything changed, moves the corner
  // resizer, asks the window and the host for the new window size, redraws everything and
  // tells the delegate, whose saved state records the open editor's size.
  void Resize(int width, int height, float scale);
  // Adopts a screen factor as given: new window size, art reloaded for it, everything redrawn.
  void SetScreenScale(float factor);
  // The window's dots per inch as last reported; each tick without a held button turns it
  // into the screen factor (0 stands for "unknown" and gives 1).
  void SetWindowDPI(double dotsPerInch) { mWindowDPI = dotsPerInch; }
  double GetWindowDPI() const { return mWindowDPI; }
  static float ScreenFactorForDPI(double dotsPerInch);

  // ---- IEditorView, for the delegate
  int GetEditorWidth() const override { return mWidth; }
  int GetEditorHeight() const override { return mHeight; }
  float GetEditorScale() const override { return mDrawScale; }
  void ResizeEditor(int width, int height, float scale) override { Resize(width, height, scale); }
  // Moves every control of the parameter to the value, except one the mouse holds, which shows
  // its parameter's value when released.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue) override;
  void SetParameterHighlight(int paramIdx, bool highlighted, int colour) override
  {
    SetHostHighlight(paramIdx, highlighted, colour);
  }

  // ---- What the layout calls
  void AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                           const IColor& mouseOverColor, const IColor& dragColor, float size);
  // Loads the bitmap with one frame and puts a control showing it beneath all others.
  // nullptr, and nothing attached, when the bitmap is not found.
  IControl* AttachBackground(const char* name);
  void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
  // Only where a digitiser reports multi-touch input; none does here, so it stays off.
  void EnableMultiTouch(bool enable);
  void AttachBubbleControl(const IText& text = IText());
  // Registers the font file found by name (embedded first, then as a file) under `fontID`.
  bool LoadFont(const char* fontID, const char* fileName);
  // The bitmap at the best scale found for the target (0: the screen factor rounded up). An
  // empty handle when nothing is found; no control must be built from one.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // Takes ownership, links the control to the context and the delegate, reads its value from
  // its parameter and appends it to the control list.
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IBubbleControl* GetBubbleControl() const { return mBubble.get(); }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }
  bool MouseOverEnabled() const { return mMouseOverEnabled; }
  bool MultiTouchEnabled() const { return mMultiTouchEnabled; }
  // Whether the layout hook has filled this context; it runs once per context.
  bool IsLaidOut() const { return mLaidOut; }
  void SetLaidOut() { mLaidOut = true; }

  // The same bitmap loaded again for the present screen factor (itself if that fails).
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  int NumBitmapsDecoded() const { return mBitmapCache.NumDecoded(); }
  const FontRegistry& GetFonts() const { return mFonts; }

  // ---- Drawing
  // Where ticks draw, in screen pixels. Without one set, the context draws into an image
  // surface of its own, kept at the window size.
  void SetDrawTarget(cairo_surface_t* surface);
  cairo_surface_t* GetDrawTarget();
  // One tick of the redraw clock: takes the host's queued parameter changes, adopts a changed
  // screen factor unless a button is held, and draws what is marked (everything after a
  // resize). True when something was drawn.
  bool Tick();
  // Draws the whole panel into a context whose user space is screen pixels.
  void DrawAll(cairo_t* cr);
  void SetAllControlsDirty() { mFullRedraw = true; }
  // Something left this region (a moved or hidden control): redraw what is there.
  void MarkRegionDirty(const IRECT& region);
  bool IsDirty() const;

  // ---- Mouse, in screen pixels of the window
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // The second press of a double-click, instead of its OnMouseDown; its release follows.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // The pointer moved with no button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();

  bool IsMouseButtonHeld() const { return mButtonHeld; }
  IControl* GetMouseCapture() const { return mMouseCapture; }
  IControl* GetMouseOverControl() const { return mMouseOver; }
  // The topmost control taking the mouse at (x, y) in unscaled pixels, or nullptr.
  IControl* GetControlAt(float x, float y) const;

  // Offers a press on a parameter's control to the host's view container first; true when the
  // host took it and the editor must leave it alone.
  bool HostTakesPress(const IControl& control, const IMouseMod& mod);

  // The corner resizer's press at (x, y), unscaled: from here until the release, movements
  // change the draw scale.
  void StartResizeDrag(float x, float y);
  bool IsResizing() const { return mResizing; }

  // Returns the cursor that was showing.
  ECursor SetMouseCursor(ECursor cursor);
  ECursor GetMouseCursor() const { return mCursor; }
  // Hides the pointer, or shows it again where the press that hid it happened.
  void HideMouseCursor(bool hide);
  bool IsMouseCursorHidden() const { return mCursorHidden; }

  // ---- Bubble, prompts, host
  void ShowBubbleControl(IControl* caller, float x, float y, const std::string& text, EDirection direction,
                         const IRECT& minContentBounds);
  // A menu of the parameter's display texts, or a text field for its value; the answer
  // becomes the parameter's value inside an editor gesture.
  void PromptUserInput(IControl& control);
  // The answer to a prompt the window showed without waiting: the text becomes the value of
  // the control's parameter, inside an editor gesture.
  void AnswerPrompt(int controlIdx, const std::string& text);
  void SetWindow(IGraphicsWindow* window);
  IGraphicsWindow* GetWindow() const { return mWindow; }
  void SetHostViewContainer(IHostViewContainer* container) { mHostView = container; }
  IHostViewContainer* GetHostViewContainer() const { return mHostView; }
  // The host asks to mark (or unmark) every control of a parameter in one of its colours.
  void SetHostHighlight(int paramIdx, bool highlighted, int colour);

private:
  void UpdateWindowSize();
  // The control list, then the resizer, then the bubble: drawing order.
  void ForAllControls(const std::function<void(IControl&)>& func);
  void RescaleControls();
  void DrawRegion(cairo_t* cr, const IRECT& region);
  std::vector<IRECT> DirtyRegions() const;
  void ClearDirty();
  void OnDragResize(float x, float y);
  void EndGesture();

  IPlugAPIBase& mDelegate;
  IGraphicsWindow* mWindow = nullptr;
  IHostViewContainer* mHostView = nullptr;

  int mWidth, mHeight;
  const int mInitialWidth, mInitialHeight;
  int mMinWidth, mMaxWidth, mMinHeight, mMaxHeight;
  float mDrawScale;
  const float mMinScale, mMaxScale;
  float mScreenScale = 1.0f;
  double mWindowDPI = 96.0;
  int mFPS;
  int mWindowWidth = 0, mWindowHeight = 0;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::unique_ptr<IBubbleControl> mBubble;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  bool mMouseOverEnabled = false;
  bool mMultiTouchEnabled = false;
  bool mLaidOut = false;

  BitmapCache mBitmapCache;
  FontRegistry mFonts;

  cairo_surface_t* mTarget = nullptr;     // set from outside, referenced
  cairo_surface_t* mOwnSurface = nullptr; // used when no target is set
  bool mFullRedraw = true;
  std::vector<IRECT> mDirtyRegions;

  IControl* mMouseCapture = nullptr;
  // A host change reached the parameter of the control the mouse holds.
  bool mCaptureMissedChange = false;
  IControl* mMouseOver = nullptr;
  int mGestureParam = kNoParameter;
  bool mButtonHeld = false;
  float mMouseDownX = 0.0f, mMouseDownY = 0.0f; // screen pixels
  bool mResizing = false;
  float mResizeStartX = 0.0f, mResizeStartY = 0.0f;
  ECursor mCursor = ECursor::Arrow;
  bool mCursorHidden = false;
};

// What a make-graphics hook returns: a new context for the delegate.
IGraphics* MakeGraphics(IPlugAPIBase& delegate, int width, int height, int fps = 60, float scale = 1.0f);

} // namespace igraphics
} // namespace iplug

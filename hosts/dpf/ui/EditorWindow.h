// The editor in a window, without the window toolkit: the window's mouse, wheel, keys, idle
// ticks and paints turned into calls on a graphics context and the prompt overlay, and the
// context's wishes (size, cursor, pointer, repaints, prompts) passed to the window. Whoever
// owns the editor (the DPF user interface's own delegate, or the module's plug-in instance)
// attaches its delegate and context.
#pragma once

#include "EditorHost.h"
#include "PromptOverlay.h"

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

#include <cairo.h>

#include <cstdint>

namespace corvale {

class EditorWindow : public iplug::igraphics::IGraphicsWindow
{
public:
  // Pointer buttons as the window reports them.
  enum EButton
  {
    kButtonLeft = 1,
    kButtonMiddle = 2,
    kButtonRight = 3,
  };
  // A second press closer in time and place than this is a double-click.
  static constexpr uint32_t kDoubleClickMs = 400;
  static constexpr float kDoubleClickDistance = 4.0f;

  explicit EditorWindow(EditorSurface& surface) : mSurface(surface) {}
  ~EditorWindow() override;
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Shows the context from now on (sizing the window to it); the delegate is the one whose
  // parameters the context's controls show. Detach before the context goes.
  void Attach(iplug::IPlugAPIBase& delegate, iplug::igraphics::IGraphics& graphics);
  void Detach();

  iplug::igraphics::IGraphics& Graphics() const { return *mGraphics; }
  const PromptOverlay& Prompt() const { return mPrompt; }

  void ScreenFactorChanged(double factor);

  // ---- From the window, positions in its pixels
  // One tick of the redraw clock: draws what changed and asks the window to show it.
  void Idle();
  // Shows the panel (as last drawn) and any open prompt, into a context in window pixels.
  void Paint(cairo_t* cr);
  void MousePress(int button, float x, float y, const iplug::igraphics::IMouseMod& mod, uint32_t timeMs);
  void MouseRelease(int button, float x, float y, const iplug::igraphics::IMouseMod& mod);
  void MouseMove(float x, float y, const iplug::igraphics::IMouseMod& mod);
  void MouseLeave();
  void Wheel(float x, float y, float d, const iplug::igraphics::IMouseMod& mod);
  // Keys and typed characters go to an open prompt; false when there is none to take them.
  bool Key(PromptOverlay::EKey key);
  bool Character(char c);

  // ---- IGraphicsWindow
  void SetWindowSize(int width, int height) override;
  void SetCursor(iplug::igraphics::ECursor cursor) override;
  void SetCursorHidden(bool hidden, float x, float y) override;
  void OnDrawn(const std::vector<iplug::igraphics::IRECT>& regions) override;
  bool ShowPrompt(const iplug::igraphics::IPromptRequest& request) override;

private:
  // Repaints what an open prompt covers, before and after it changes.
  template <typename F>
  void ChangePrompt(F&& change);
  void RepaintPanelRect(const iplug::igraphics::IRECT& r);

  EditorSurface& mSurface;
  iplug::IPlugAPIBase* mDelegate = nullptr;
  iplug::igraphics::IGraphics* mGraphics = nullptr;
  PromptOverlay mPrompt;

  int mButtonsHeld = 0;
  float mLastX = 0.0f, mLastY = 0.0f;
  bool mHaveLastPress = false;
  uint32_t mLastPressMs = 0;
  float mLastPressX = 0.0f, mLastPressY = 0.0f;
};

} // namespace corvale

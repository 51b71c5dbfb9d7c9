// The editor in a plug-in window, without the window toolkit: the user interface's own editor
// delegate (the nine parameters, no processing), its gestures passed to the host as begin,
// value and end edits, the host's values and restored state shown without echo, the remembered
// size sent to the processing side, and the window's mouse, wheel, keys, idle ticks and
// paints turned into calls on the graphics context and the prompt overlay.
#pragma once

#include "EditorHost.h"
#include "PromptOverlay.h"
#include "platform/StateHex.h"

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace corvale {

// The user interface's side of the plug-in: the parameters the editor's controls show, and
// the editor's gestures on their way to the host with plain values.
class EditorDelegate final : public iplug::IPlugAPIBase
{
public:
  explicit EditorDelegate(EditorHost& host);

  void BeginInformHostOfParamChange(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  EditorHost& mHost;
};

class EditorBridge final : public iplug::igraphics::IGraphicsWindow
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

  // Opens the editor on a screen of the given factor (the host's scale, 1 when unknown).
  EditorBridge(EditorHost& host, double screenFactor);
  ~EditorBridge() override;
  EditorBridge(const EditorBridge&) = delete;
  EditorBridge& operator=(const EditorBridge&) = delete;

  iplug::igraphics::IGraphics& Graphics() const { return *mGraphics; }
  iplug::IPlugAPIBase& Delegate() const { return *mPlug; }
  const PromptOverlay& Prompt() const { return mPrompt; }

  // ---- From the host
  // A plain value of parameter `paramIdx`; indices past the plug-in's own (the host bypass)
  // are not the editor's.
  void ParameterChanged(int paramIdx, float plainValue);
  // "chunk" (the state chunk in hex) and "editor" ("W H S") resize the editor as a restore
  // does; other keys are not the editor's.
  void StateChanged(const std::string& key, const std::string& value);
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
  EditorSize CurrentSize() const;
  // A restored size: applied as a restore applies it, and known to the processing side.
  void ApplySize(const EditorSize& size);
  // Repaints what an open prompt covers, before and after it changes.
  template <typename F>
  void ChangePrompt(F&& change);
  void RepaintPanelRect(const iplug::igraphics::IRECT& r);

  EditorHost& mHost;
  std::unique_ptr<EditorDelegate> mPlug;
  iplug::igraphics::IGraphics* mGraphics = nullptr;
  PromptOverlay mPrompt;
  // What the processing side knows of the editor's size, so that only the editor's own
  // changes are sent, never a restore back to where it came from.
  EditorSize mSentSize;

  int mButtonsHeld = 0;
  float mLastX = 0.0f, mLastY = 0.0f;
  bool mHaveLastPress = false;
  uint32_t mLastPressMs = 0;
  float mLastPressX = 0.0f, mLastPressY = 0.0f;
};

} // namespace corvale

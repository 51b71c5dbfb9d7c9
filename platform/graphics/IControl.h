// The base of every control: a rectangle of the panel, an optional parameter, a normalised
// value, a dirty mark and an action function; mouse events arrive in unscaled pixels.
#pragma once

#include "GraphicsTypes.h"

#include <cairo.h>

#include <functional>
#include <string>

namespace iplug {
class IParam;

namespace igraphics {

class IGraphics;
class IControl;

using IActionFunction = std::function<void(IControl*)>;

constexpr int kNoParameter = -1;
constexpr int kNoTag = -1;

class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Draws into a context whose user space is unscaled panel pixels.
  virtual void Draw(cairo_t* cr) = 0;

  virtual void OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  // By default a double-click asks for a value.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) {}
  virtual void OnMouseOver(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseOut() {}
  // The draw scale or the screen factor changed: reload art for it.
  virtual void OnRescale() {}
  // Called once attached, with the context and the delegate reachable.
  virtual void OnAttached();

  virtual bool IsHit(float x, float y) const { return mRECT.Contains(x, y); }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool IsVisible() const { return mVisible; }
  // True for controls that take the second press of a double-click as one more press.
  bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }

  double GetValue() const { return mValue; }
  // Stores the value held within 0 .. 1; nothing is reported or drawn.
  void SetValue(double normalized);
  // A value change of the control's own making: store it, send it to the delegate for the
  // parameter, call the action function, and mark the control for redrawing.
  void SetValueFromUser(double normalized);
  // A value from elsewhere: stored and marked for redrawing when it differs; nothing is
  // reported and the action function is not called.
  void SetValueFromDelegate(double normalized);

  // Asks the user for a value through the context's prompt.
  void PromptUserInput();

  int GetParamIdx() const { return mParamIdx; }
  // The parameter this control shows, or nullptr.
  const IParam* GetParam() const;
  const IRECT& GetRECT() const { return mRECT; }
  // Moves the control; the old and the new place are both redrawn.
  void SetRECT(const IRECT& bounds);

  void SetActionFunction(IActionFunction action) { mActionFunc = std::move(action); }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  IGraphics* GetUI() const { return mUI; }

  void SetDirty() { mDirty = true; }
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  // The host's highlight mark: a frame in one of the host's colours.
  void SetHighlight(bool on, int colour);
  bool GetHighlighted() const { return mHighlighted; }
  int GetHighlightColour() const { return mHighlightColour; }
  void DrawHighlight(cairo_t* cr) const;

protected:
  IRECT mRECT;
  bool mIgnoreMouse = false;
  bool mVisible = true;
  bool mDblAsSingleClick = false;

private:
  friend class IGraphics;
  void Attach(IGraphics* ui, int tag, const std::string& group);

  IGraphics* mUI = nullptr;
  int mParamIdx;
  int mTag = kNoTag;
  std::string mGroup;
  double mValue = 0.0;
  bool mDirty = true;
  bool mHighlighted = false;
  int mHighlightColour = 0;
  IActionFunction mActionFunc;
};

} // namespace igraphics
} // namespace iplug

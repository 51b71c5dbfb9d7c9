// What the graphics context needs from its surroundings: the window it is shown in (size,
// cursor, modal prompts) and, inside a host, the host's container of the editor view.
// A real window, a host binding or a test implements these.
#pragma once

#include "GraphicsTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

// A popup menu of plain entries, at most one of them marked as the current choice.
struct IPopupMenu
{
  struct Item
  {
    std::string text;
    bool checked = false;
  };
  std::vector<Item> items;
};

// A prompt shown without waiting for the answer: a menu, or a text field when the menu has
// no items. `bounds` are unscaled panel pixels; `controlIdx` names the control the answer is
// for when it comes back through IGraphics::AnswerPrompt.
struct IPromptRequest
{
  int controlIdx = -1;
  IPopupMenu menu;
  IRECT bounds;
  IText style;
  std::string initial;
};

class IGraphicsWindow
{
public:
  virtual ~IGraphicsWindow() = default;

  // The editor wants this size in screen pixels.
  virtual void SetWindowSize(int /*width*/, int /*height*/) {}
  virtual void SetCursor(ECursor /*cursor*/) {}
  // Hides the pointer, or shows it again and puts it back at (x, y), in screen pixels.
  virtual void SetCursorHidden(bool /*hidden*/, float /*x*/, float /*y*/) {}
  // Something was drawn into the context's target surface; `regions` are in screen pixels.
  virtual void OnDrawn(const std::vector<IRECT>& /*regions*/) {}

  // A window that runs inside someone else's event loop (a plug-in window in a host) cannot
  // wait for the user within the call: it shows the prompt, answers true, and later passes
  // the chosen or entered text to IGraphics::AnswerPrompt, or nothing on cancel. False
  // leaves the prompt to the modal calls below.
  virtual bool ShowPrompt(const IPromptRequest& /*request*/) { return false; }

  // Modal prompts. `bounds` are unscaled panel pixels (multiply by the context's total scale
  // for the screen). A menu answers the chosen item's index or -1 for cancel; a text prompt
  // answers false for cancel.
  virtual int PromptForMenu(const IPopupMenu& /*menu*/, const IRECT& /*bounds*/) { return -1; }
  virtual bool PromptForText(const IRECT& /*bounds*/, const IText& /*style*/, const std::string& /*initial*/,
                             std::string& /*result*/)
  {
    return false;
  }
};

// A window of the platform's own that shows the context inside a host's parent window: it takes
// the window system's events for the editor and shows what the context draws. The host's redraw
// clock drives it.
class IPlatformWindow
{
public:
  virtual ~IPlatformWindow() = default;
  // Handles the events the window system has for the window, then one tick of the context's
  // redraw clock; true when something was drawn.
  virtual bool Tick() = 0;
  // The window system's handle of the window (an X11 window id).
  virtual uintptr_t GetNativeHandle() const = 0;
};

class IGraphics;
// Opens a platform window showing `graphics` in the native parent window `parent`; null when
// the platform has no window system to open it in.
using OpenPlatformWindowFunc = std::unique_ptr<IPlatformWindow> (*)(IGraphics& graphics, uintptr_t parent);

// Modifier mask of a press offered to the host.
enum EHostModifier : uint32_t
{
  kHostModShift = 1,
  kHostModAlt = 4,
  kHostModControl = 8,
  kHostModRightButton = 16,
};

// The host's container of the editor view.
class IHostViewContainer
{
public:
  virtual ~IHostViewContainer() = default;

  // A press on a parameter's control, offered before the control sees it. True when the host
  // takes it, in which case nothing else happens.
  virtual bool HandleParameterMouseDown(const std::string& paramHostID, uint32_t modifiers) = 0;
  // Modifiers the host tracks for itself, combined with the event's.
  virtual uint32_t GetModifiers() const { return 0; }
  // The editor's new size in screen pixels, for the host to resize its window.
  virtual void SetViewSize(int /*width*/, int /*height*/) {}
};

} // namespace igraphics
} // namespace iplug

// The value prompts of a plug-in window, drawn over the panel inside the window itself: a
// host owns the event loop, so nothing may wait for the user. A double-click on a knob opens
// either the list of its parameter's display texts or a one-line field holding its value;
// while open, the prompt takes the presses and the keyboard, and its answer becomes the
// parameter's value through the graphics context.
#pragma once

#include "platform/graphics/IGraphics.h"

#include <cairo.h>

#include <string>

namespace corvale {

class PromptOverlay
{
public:
  enum class EKey
  {
    Escape,
    Enter,
    Backspace,
    Up,
    Down,
  };

  void Open(iplug::igraphics::IGraphics& graphics, const iplug::igraphics::IPromptRequest& request);
  bool IsOpen() const { return mGraphics != nullptr; }
  bool IsMenu() const { return !mRequest.menu.items.empty(); }
  // Closes without an answer (the window is going away, or Escape).
  void Cancel();

  // The area it covers, in unscaled panel pixels; empty when closed.
  iplug::igraphics::IRECT GetBounds() const;
  // The list entry under (x, y) in unscaled pixels, or -1.
  int ItemAt(float x, float y) const;
  int GetHighlighted() const { return mHighlighted; }
  const std::string& GetText() const { return mText; }

  // Draws into a context whose user space is screen pixels.
  void Draw(cairo_t* cr) const;

  // Events in unscaled pixels. A press on an entry chooses it; a press outside the list
  // cancels it, outside the field enters what it holds. Every press is taken.
  void OnMouseDown(float x, float y);
  void OnMouseOver(float x, float y);
  void OnKey(EKey key);
  // One typed character; the field starts with its whole text selected, so the first one
  // replaces it.
  void OnCharacter(char c);

private:
  void Answer(std::string text);
  iplug::igraphics::IRECT ItemRect(int idx) const;

  iplug::igraphics::IGraphics* mGraphics = nullptr;
  iplug::igraphics::IPromptRequest mRequest;
  iplug::igraphics::IRECT mBounds;
  int mHighlighted = -1;
  std::string mText;
  bool mReplaceText = false;
};

} // namespace corvale

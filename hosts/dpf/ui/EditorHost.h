// What surrounds the editor in a plug-in window: the host, which takes gestures, values and
// state, and the window itself, which is sized, repainted and owns the pointer. The DPF user
// interface implements both; the module's editor window only the window; tests implement them
// to watch the traffic.
#pragma once

#include "platform/graphics/GraphicsTypes.h"

#include <string>

namespace corvale {

// The window the editor is shown in, in screen pixels.
class EditorSurface
{
public:
  virtual ~EditorSurface() = default;

  virtual void SetWindowSize(int width, int height) = 0;
  virtual void Repaint(int x, int y, int width, int height) = 0;
  virtual void SetCursor(iplug::igraphics::ECursor cursor) = 0;
  // Hides the pointer, or shows it again at (x, y).
  virtual void SetPointerHidden(bool hidden, int x, int y) = 0;
};

// A host that keeps the parameters on the other side of a plug-in/user-interface split.
class EditorHost
{
public:
  virtual ~EditorHost() = default;

  // Gestures on a parameter, with plain values (the plug-in's own units, as the host has them).
  virtual void EditParameter(int paramIdx, bool started) = 0;
  virtual void SetParameterValue(int paramIdx, float plainValue) = 0;
  virtual void SetState(const std::string& key, const std::string& value) = 0;
};

} // namespace corvale

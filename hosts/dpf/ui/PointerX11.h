// The pointer of an X11 window: hidden while a knob is dragged, and put back where the drag
// began. DGL sets cursor shapes but neither hides nor moves the pointer, so this talks to the
// X server over a connection of its own.
#pragma once

#include <cstdint>

struct _XDisplay;

namespace corvale {

class PointerX11
{
public:
  PointerX11() = default;
  ~PointerX11();
  PointerX11(const PointerX11&) = delete;
  PointerX11& operator=(const PointerX11&) = delete;

  // `window` is the X window id; (x, y) are pixels of that window. Nothing happens without
  // an X server.
  void SetHidden(uintptr_t window, bool hidden, int x, int y);

private:
  _XDisplay* mDisplay = nullptr;
  bool mHidden = false;
};

} // namespace corvale

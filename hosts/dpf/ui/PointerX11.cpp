/*
 * Hides or shows the pointer over an X window through XFixes, on a display connection opened at
 * first use; showing it again also warps it to (x, y).
 */
#include "PointerX11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace corvale {

PointerX11::~PointerX11()
{
  // Closing the connection also ends a hide it made.
  if (mDisplay)
    XCloseDisplay(mDisplay);
}

void PointerX11::SetHidden(uintptr_t window, bool hidden, int x, int y)
{
  // A repeated request does nothing.
  if (!window || hidden == mHidden)
    return;
  if (!mDisplay)
    mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay)
    return;
  const Window xid = static_cast<Window>(window);
  if (hidden)
    XFixesHideCursor(mDisplay, xid);
  else
  {
    XFixesShowCursor(mDisplay, xid);
    XWarpPointer(mDisplay, None, xid, 0, 0, 0, 0, x, y);
  }
  mHidden = hidden;
  XFlush(mDisplay);
}

} // namespace corvale

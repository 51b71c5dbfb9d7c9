// The editor's window inside a host's native parent window, for a host that gives the editor a
// parent rather than a plug-in/user-interface split (the module's view): a DGL window of its
// own, embedded in the parent, showing the plug-in instance's own graphics context through the
// same widget and event handling as the DPF plug-ins' window.
#pragma once

#include "platform/graphics/IGraphicsWindow.h"

#include <cstdint>
#include <memory>

namespace corvale {

// Null when the window cannot be made (no X server, or a parent that is not a window).
std::unique_ptr<iplug::igraphics::IPlatformWindow> OpenEmbeddedEditorWindow(iplug::igraphics::IGraphics& graphics,
                                                                            uintptr_t parent);

} // namespace corvale

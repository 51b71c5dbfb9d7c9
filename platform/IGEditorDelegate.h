// The editor delegate of a plug-in with a graphics editor: it keeps the two hooks that build
// the editor (make-graphics creates the graphics context, layout fills it) and owns the context
// while the editor is open. The opening and closing themselves live in the graphics library,
// so that the processing core links without any drawing code.
#pragma once

#include "IEditorDelegate.h"
#include "graphics/IGraphicsWindow.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace iplug {
namespace igraphics {
class IGraphics;
}

// What the host's window offers the editor when it opens: its dots per inch and, from a host
// that embeds the editor in a window of its own, that native parent window (an X11 window id)
// and how the platform opens a window in it. Without a parent the editor stays headless: the
// host (or a test, or the snapshot) delivers its events and reads what it draws.
struct EditorHostWindow
{
  double dotsPerInch = 96.0;
  uintptr_t parent = 0;
  igraphics::OpenPlatformWindowFunc openWindow = nullptr;
};

class IGEditorDelegate : public IEditorDelegate
{
public:
  using MakeGraphicsFunc = std::function<igraphics::IGraphics*()>;
  using LayoutGraphicsFunc = std::function<void(igraphics::IGraphics*)>;

  IGEditorDelegate();
  ~IGEditorDelegate() override;

  // Defined in the graphics library. Opening builds the context through both hooks when none
  // exists, applies the remembered size and opens the window in the host's parent, if it
  // gave one; null when no context or no window could be made. Closing remembers the size,
  // closes the window and destroys the context.
  igraphics::IGraphics* OpenEditor(const EditorHostWindow& window = EditorHostWindow());
  void CloseEditor();
  igraphics::IGraphics* GetUI() const { return mGraphicsUI; }
  // The window opened in the host's parent, or null for a headless editor.
  igraphics::IPlatformWindow* GetPlatformWindow() const { return mPlatformWindow.get(); }

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutGraphicsFunc mLayoutFunc;

protected:
  // The context, owned as the editor view it also is; mGraphicsUI is the same object.
  std::unique_ptr<IEditorView> mGraphics;
  igraphics::IGraphics* mGraphicsUI = nullptr;
  // Declared after the context, so that it goes first: it shows the context until then.
  std::unique_ptr<igraphics::IPlatformWindow> mPlatformWindow;
};

} // namespace iplug

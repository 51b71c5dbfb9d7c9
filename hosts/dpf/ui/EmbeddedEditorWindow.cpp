#include "EmbeddedEditorWindow.h"

// Before DGL, whose headers bring a Window of their own into the global namespace.
#include <X11/Xlib.h>

#include "Application.hpp"
#include "Window.hpp"

#include "EditorWidget.h"

namespace corvale {

namespace {

// The top-level widget of the embedded window, with the editor window it drives.
class PanelWidget final : public EditorWidget<DGL_NAMESPACE::CairoTopLevelWidget>
{
public:
  explicit PanelWidget(DGL_NAMESPACE::Window& window)
    : EditorWidget<DGL_NAMESPACE::CairoTopLevelWidget>(window)
    , mEditor(static_cast<EditorSurface&>(*this))
  {
  }
  EditorWindow& Panel() { return mEditor; }

protected:
  EditorWindow* Editor() override { return &mEditor; }

private:
  EditorWindow mEditor;
};

class EmbeddedEditorWindow final : public iplug::igraphics::IPlatformWindow
{
public:
  EmbeddedEditorWindow(iplug::igraphics::IGraphics& graphics, uintptr_t parent)
    // Not a standalone program: the host owns the event loop and ticks the window.
    : mApp(false)
    // The context does its own scaling: the window draws one to one.
    , mWindow(mApp, parent, static_cast<uint>(std::max(1, graphics.WindowWidth())),
              static_cast<uint>(std::max(1, graphics.WindowHeight())), 1.0, false)
    , mWidget(mWindow)
  {
    mWidget.Panel().Attach(graphics.GetDelegate(), graphics);
  }

  ~EmbeddedEditorWindow() override
  {
    // Before the window goes: the context may still show the pointer it hid.
    mWidget.Panel().Detach();
  }

  bool IsOpen() const { return mWindow.getNativeWindowHandle() != 0; }

  bool Tick() override
  {
    // The window system's events first (presses, motion, keys), then the redraw clock, then
    // the exposures the drawing asked for.
    mApp.idle();
    const bool drawn = mWidget.Panel().Graphics().Tick();
    mApp.idle();
    return drawn;
  }

  uintptr_t GetNativeHandle() const override { return mWindow.getNativeWindowHandle(); }

private:
  DGL_NAMESPACE::Application mApp;
  DGL_NAMESPACE::Window mWindow;
  PanelWidget mWidget;
};

} // namespace

std::unique_ptr<iplug::igraphics::IPlatformWindow> OpenEmbeddedEditorWindow(iplug::igraphics::IGraphics& graphics,
                                                                            uintptr_t parent)
{
  if (parent == 0)
    return nullptr;
  // DGL assumes a display it can open.
  ::Display* display = XOpenDisplay(nullptr);
  if (!display)
    return nullptr;
  XCloseDisplay(display);
  auto window = std::make_unique<EmbeddedEditorWindow>(graphics, parent);
  if (!window->IsOpen())
    return nullptr;
  return window;
}

} // namespace corvale

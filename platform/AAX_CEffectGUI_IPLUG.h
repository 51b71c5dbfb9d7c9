// The editor view a host creates through factory 1. Tied to an instance before any view
// exists, it answers the view size, opens the instance's editor when the host gives it a
// container (the host's window) and closes it when the container goes, and passes the host's
// highlight requests on. A container with a native parent window gets the editor in a window
// of its own inside it; the editor's view is handed to the container for its redraw clock (and,
// without a parent, for the events the host delivers).
#pragma once

#include "IPlugAAX.h"
#include "aax/AAX_ACFObjectCount.h"
#include "aax/AAX_IEffectGUI.h"
#include "graphics/IGraphicsWindow.h"

namespace iplug {

namespace igraphics {
class IGraphics;
}

// The host's container as the graphics context sees it.
class IPlugAAXView_Interface final : public igraphics::IHostViewContainer
{
public:
  explicit IPlugAAXView_Interface(AAX_IViewContainer& container) : mContainer(container) {}
  bool HandleParameterMouseDown(const std::string& paramHostID, uint32_t modifiers) override;
  uint32_t GetModifiers() const override;
  void SetViewSize(int width, int height) override;

private:
  AAX_IViewContainer& mContainer;
};

// The editor's window as the host's window system drives it.
class IPlugAAXNativeView final : public AAX_INativeView
{
public:
  // `window` is the editor's window in the container's parent, or null.
  IPlugAAXNativeView(igraphics::IGraphics& graphics, const AAX_IViewContainer& container,
                     igraphics::IPlatformWindow* window)
    : mGraphics(graphics)
    , mContainer(container)
    , mWindow(window)
  {
  }
  void MouseDown(float x, float y, uint32_t flags) override;
  void MouseUp(float x, float y, uint32_t flags) override;
  void MouseDrag(float x, float y, float dX, float dY, uint32_t flags) override;
  void MouseDoubleClick(float x, float y, uint32_t flags) override;
  void MouseWheel(float x, float y, float delta, uint32_t flags) override;
  bool Tick() override;

private:
  igraphics::IGraphics& mGraphics;
  const AAX_IViewContainer& mContainer;
  igraphics::IPlatformWindow* mWindow;
};

class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI, private AAX_CACFObjectCount
{
public:
  using AttachEditorFunc = void (*)(IPlugAPIBase& plug);
  // `attachEditor` gives the instance a view is tied to the editor the view opens;
  // `openWindow` opens the editor's window in a container's native parent (null: none can be).
  AAX_CEffectGUI_IPLUG(AttachEditorFunc attachEditor, igraphics::OpenPlatformWindowFunc openWindow)
    : mAttachEditor(attachEditor)
    , mOpenWindow(openWindow)
  {
  }
  ~AAX_CEffectGUI_IPLUG() override;
  AAX_CEffectGUI_IPLUG(const AAX_CEffectGUI_IPLUG&) = delete;
  AAX_CEffectGUI_IPLUG& operator=(const AAX_CEffectGUI_IPLUG&) = delete;

  // AAX_ERROR_NULL_OBJECT for anything but an instance of this module. Attaches the editor.
  AAX_Result Initialize(AAX_IEffectParameters* effect) override;
  // The editor's size in screen pixels: the open window's, else the remembered size at its
  // scale, else the configured size.
  AAX_Result GetViewSize(AAX_Point* size) const override;
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
  AAX_Result SetControlHighlightInfo(const char* id, bool highlighted, int32_t colour) override;

private:
  AAX_Result CreateViewContents(AAX_IViewContainer& container);
  void DeleteViewContents();

  AttachEditorFunc mAttachEditor;
  igraphics::OpenPlatformWindowFunc mOpenWindow;
  IPlugAAX* mPlug = nullptr;
  AAX_IViewContainer* mContainer = nullptr;
  std::unique_ptr<IPlugAAXView_Interface> mHostView;
  std::unique_ptr<IPlugAAXNativeView> mNativeView;
};

} // namespace iplug

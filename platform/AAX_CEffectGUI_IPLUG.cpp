/*
 * Adapts the host's view interfaces to an iPlug instance and its graphics context. Initialize ties
 * the view to the instance and attaches its editor; SetViewContainer then opens the editor for a
 * new container and closes it for a removed one, keeping the container, a host-side interface for
 * the context and a native view as shared state. The native view forwards the container's mouse
 * events and ticks to the context, or ticks the editor's own window when it has one.
 */
#include "AAX_CEffectGUI_IPLUG.h"

#include "AAX_CIPlugParameters.h"
#include "graphics/IGraphics.h"

#include <cmath>

namespace iplug {

namespace {

// Each host flag bit becomes one button or modifier field; flags not listed here are dropped.
igraphics::IMouseMod MouseMod(uint32_t flags)
{
  igraphics::IMouseMod mod;
  mod.L = (flags & AAX_eWindowEvent_LeftButton) != 0;
  mod.R = (flags & AAX_eWindowEvent_RightButton) != 0;
  mod.S = (flags & AAX_eWindowEvent_Shift) != 0;
  mod.C = (flags & AAX_eWindowEvent_Control) != 0;
  mod.A = (flags & AAX_eWindowEvent_Alt) != 0;
  return mod;
}

} // namespace

// ---- The host's container

bool IPlugAAXView_Interface::HandleParameterMouseDown(const std::string& paramHostID, uint32_t modifiers)
{
  return mContainer.HandleParameterMouseDown(paramHostID.c_str(), modifiers) == AAX_SUCCESS;
}

uint32_t IPlugAAXView_Interface::GetModifiers() const
{
  uint32_t modifiers = 0;
  // A failed query reports no modifiers.
  return mContainer.GetModifiers(&modifiers) == AAX_SUCCESS ? modifiers : 0;
}

void IPlugAAXView_Interface::SetViewSize(int width, int height)
{
  AAX_Point size;
  size.horz = static_cast<float>(width);
  size.vert = static_cast<float>(height);
  mContainer.SetViewSize(size);
}

// ---- The editor's window

void IPlugAAXNativeView::MouseDown(float x, float y, uint32_t flags)
{
  mGraphics.OnMouseDown(x, y, MouseMod(flags));
}

void IPlugAAXNativeView::MouseUp(float x, float y, uint32_t flags)
{
  mGraphics.OnMouseUp(x, y, MouseMod(flags));
}

void IPlugAAXNativeView::MouseDrag(float x, float y, float dX, float dY, uint32_t flags)
{
  mGraphics.OnMouseDrag(x, y, dX, dY, MouseMod(flags));
}

void IPlugAAXNativeView::MouseDoubleClick(float x, float y, uint32_t flags)
{
  mGraphics.OnMouseDblClick(x, y, MouseMod(flags));
}

void IPlugAAXNativeView::MouseWheel(float x, float y, float delta, uint32_t flags)
{
  mGraphics.OnMouseWheel(x, y, MouseMod(flags), delta);
}

bool IPlugAAXNativeView::Tick()
{
  // The screen factor follows the parent window's dots per inch; the context adopts a change
  // at a tick without a held button.
  mGraphics.SetWindowDPI(mContainer.GetDotsPerInch());
  // A window of the editor's own is ticked in place of the context.
  return mWindow ? mWindow->Tick() : mGraphics.Tick();
}

// ---- The view

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  DeleteViewContents();
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effect)
{
  // Only parameters of this module's own type carry the instance the editor belongs to.
  auto* parameters = dynamic_cast<AAX_CIPlugParameters*>(effect);
  if (!parameters)
    return AAX_ERROR_NULL_OBJECT;
  mPlug = &parameters->Plug();
  // An instance that already has a user interface keeps it.
  if (!mPlug->GetUI())
    mAttachEditor(*mPlug);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* size) const
{
  if (!size || !mPlug)
    return AAX_ERROR_NULL_OBJECT;
  int width = mPlug->GetConfig().plugWidth;
  int height = mPlug->GetConfig().plugHeight;
  if (const igraphics::IGraphics* ui = mPlug->GetUI())
  {
    width = ui->WindowWidth();
    height = ui->WindowHeight();
  }
  else if (const EditorSize remembered = mPlug->GetRememberedSize(); remembered.IsComplete())
  {
    // As the editor will open on a plain screen: the window's size rule at factor 1. One read
    // of the size, which a restore on another thread may replace meanwhile.
    width = static_cast<int>(std::trunc(remembered.scale * static_cast<float>(remembered.width)));
    // With scale 1.5 and a remembered 301 by 200, this gives 451 by 300.
    height = static_cast<int>(std::trunc(remembered.scale * static_cast<float>(remembered.height)));
  }
  size->horz = static_cast<float>(width);
  size->vert = static_cast<float>(height);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_IViewContainer* container)
{
  // The same container again changes nothing; a different one first closes the old editor.
  if (container == mContainer)
    return AAX_SUCCESS;
  DeleteViewContents();
  return container ? CreateViewContents(*container) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::CreateViewContents(AAX_IViewContainer& container)
{
  if (!mPlug)
    return AAX_ERROR_NULL_OBJECT;
  EditorHostWindow window;
  window.dotsPerInch = container.GetDotsPerInch();
  // Only an X11 container supplies a parent window and the opener for a window inside it.
  if (container.GetType() == AAX_eViewContainer_Type_X11)
  {
    window.parent = reinterpret_cast<uintptr_t>(container.GetPtr());
    if (window.parent == 0)
      return AAX_ERROR_NULL_OBJECT;
    window.openWindow = mOpenWindow;
  }
  // Opened before any state is stored, so a failure leaves the view without contents.
  igraphics::IGraphics* ui = mPlug->OpenEditor(window);
  if (!ui)
    return AAX_ERROR_NULL_OBJECT;

  mContainer = &container;
  mHostView = std::make_unique<IPlugAAXView_Interface>(container);
  mNativeView = std::make_unique<IPlugAAXNativeView>(*ui, container, mPlug->GetPlatformWindow());
  ui->SetHostViewContainer(mHostView.get());
  container.AttachView(mNativeView.get());
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::DeleteViewContents()
{
  if (!mContainer)
    return;
  // The container lets go of the native view, and the context of the host interface, before the
  // editor closes and both are freed.
  mContainer->AttachView(nullptr);
  if (igraphics::IGraphics* ui = mPlug->GetUI())
    ui->SetHostViewContainer(nullptr);
  mPlug->CloseEditor();
  mNativeView.reset();
  mHostView.reset();
  mContainer = nullptr;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetControlHighlightInfo(const char* id, bool highlighted, int32_t colour)
{
  // Without an instance or an id there is nothing to highlight.
  if (!mPlug || !id)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  return mPlug->SetControlHighlightInfo(id, highlighted, colour);
}

} // namespace iplug

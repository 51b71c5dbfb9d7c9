// An editor view as the host holds it: the object factory 1 makes. The host ties it to an
// instance, asks its size, gives it a view container to open the editor in (and null to close
// it) and passes on highlight requests. Deleting it closes an open editor.
#pragma once

#include "AAX_Errors.h"

#include <cstdint>

class AAX_IEffectParameters;

struct AAX_Point
{
  float vert = 0.0f;
  float horz = 0.0f;
};

// Mouse buttons and keys held during a window event.
enum AAX_EWindowEventFlags : uint32_t
{
  AAX_eWindowEvent_LeftButton = 1u << 0,
  AAX_eWindowEvent_RightButton = 1u << 1,
  AAX_eWindowEvent_Shift = 1u << 2,
  AAX_eWindowEvent_Control = 1u << 3,
  AAX_eWindowEvent_Alt = 1u << 4,
};

// The editor's window inside the host's: its redraw clock and, for a container without a native
// parent window, the events a window system would deliver to it, in screen pixels from its
// top-left corner. With a native parent the editor's own window takes the window system's
// events at each tick.
class AAX_INativeView
{
public:
  virtual ~AAX_INativeView() = default;
  virtual void MouseDown(float x, float y, uint32_t flags) = 0;
  virtual void MouseUp(float x, float y, uint32_t flags) = 0;
  virtual void MouseDrag(float x, float y, float dX, float dY, uint32_t flags) = 0;
  virtual void MouseDoubleClick(float x, float y, uint32_t flags) = 0;
  virtual void MouseWheel(float x, float y, float delta, uint32_t flags) = 0;
  // One tick of the redraw clock; true when something was drawn.
  virtual bool Tick() = 0;
};

// What kind of native parent window a view container holds.
enum AAX_EViewContainer_Type : int32_t
{
  AAX_eViewContainer_Type_NULL = 0, // no window: the host delivers the events itself
  AAX_eViewContainer_Type_X11 = 4,  // an X11 window id, as a Linux host embeds plug-in editors
};

// The host's container of an editor view.
class AAX_IViewContainer
{
public:
  virtual ~AAX_IViewContainer() = default;
  // The native parent window the editor opens its own window in (the X11 window id for
  // AAX_eViewContainer_Type_X11), or none.
  virtual int32_t GetType() const { return AAX_eViewContainer_Type_NULL; }
  virtual void* GetPtr() const { return nullptr; }
  // The parent window's dots per inch (96 for a plain screen).
  virtual double GetDotsPerInch() const = 0;
  // The editor's window appears in (or, with null, leaves) the parent window.
  virtual void AttachView(AAX_INativeView* view) = 0;
  // A press on the control of the parameter `id`, offered first: AAX_SUCCESS when the host
  // takes it, in which case the editor does nothing with it.
  virtual AAX_Result HandleParameterMouseDown(const char* id, uint32_t modifiers) = 0;
  virtual AAX_Result GetModifiers(uint32_t* modifiers) const = 0;
  // The editor's new size in screen pixels.
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};

class AAX_IEffectGUI
{
public:
  virtual ~AAX_IEffectGUI() = default;
  // Ties the view to an instance made by factory 0 of the same module, before any view exists.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effect) = 0;
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
  // A container opens the editor in it; null closes it.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
  virtual AAX_Result SetControlHighlightInfo(const char* id, bool highlighted, int32_t colour) = 0;
};

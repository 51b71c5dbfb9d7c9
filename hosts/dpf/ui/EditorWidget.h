// Corvale's editor as a DGL cairo widget: DGL's mouse, motion, wheel, key and paint events
// passed to an EditorWindow, and the editor's wishes (size, repaints, cursor, pointer) done on
// the widget's window. The DPF plug-ins put it on DPF's UI class; the module's editor window
// puts it on a plain top-level widget in the host's parent window. One set of handlers for both.
#pragma once

#include "Cairo.hpp"

#include "EditorWindow.h"
#include "PointerX11.h"

#include <algorithm>
#include <utility>

namespace corvale {

template <class TopLevel>
class EditorWidget : public TopLevel, protected EditorSurface
{
public:
  template <class... Args>
  explicit EditorWidget(Args&&... args) : TopLevel(std::forward<Args>(args)...)
  {
  }

protected:
  using MouseEvent = DGL_NAMESPACE::Widget::MouseEvent;
  using MotionEvent = DGL_NAMESPACE::Widget::MotionEvent;
  using ScrollEvent = DGL_NAMESPACE::Widget::ScrollEvent;
  using KeyboardEvent = DGL_NAMESPACE::Widget::KeyboardEvent;
  using CharacterInputEvent = DGL_NAMESPACE::Widget::CharacterInputEvent;

  // The editor the events go to; the owner sets it once the editor exists.
  virtual EditorWindow* Editor() = 0;

  // ---- Window events
  void onCairoDisplay(const DGL_NAMESPACE::CairoGraphicsContext& context) override
  {
    if (EditorWindow* editor = Editor())
      editor->Paint(context.handle);
  }

  bool onMouse(const MouseEvent& ev) override
  {
    EditorWindow* editor = Editor();
    if (!editor)
      return false;
    const float x = static_cast<float>(ev.pos.getX()), y = static_cast<float>(ev.pos.getY());
    if (ev.press)
      editor->MousePress(static_cast<int>(ev.button), x, y, Modifiers(ev.mod), ev.time);
    else
      editor->MouseRelease(static_cast<int>(ev.button), x, y, Modifiers(ev.mod));
    return true;
  }

  bool onMotion(const MotionEvent& ev) override
  {
    if (EditorWindow* editor = Editor())
      editor->MouseMove(static_cast<float>(ev.pos.getX()), static_cast<float>(ev.pos.getY()), Modifiers(ev.mod));
    return true;
  }

  bool onScroll(const ScrollEvent& ev) override
  {
    // One unit per notch, up positive, as the knobs count it.
    const float d = static_cast<float>(ev.delta.getY());
    EditorWindow* editor = Editor();
    if (editor && d != 0.0f)
      editor->Wheel(static_cast<float>(ev.pos.getX()), static_cast<float>(ev.pos.getY()), d, Modifiers(ev.mod));
    return true;
  }

  bool onKeyboard(const KeyboardEvent& ev) override
  {
    EditorWindow* editor = Editor();
    if (!editor || !ev.press)
      return false;
    using EKey = PromptOverlay::EKey;
    switch (ev.key)
    {
    case DGL_NAMESPACE::kKeyEscape:
      return editor->Key(EKey::Escape);
    case '\r':
    case '\n':
      return editor->Key(EKey::Enter);
    case DGL_NAMESPACE::kKeyBackspace:
      return editor->Key(EKey::Backspace);
    case DGL_NAMESPACE::kKeyUp:
      return editor->Key(EKey::Up);
    case DGL_NAMESPACE::kKeyDown:
      return editor->Key(EKey::Down);
    default:
      return false;
    }
  }

  bool onCharacterInput(const CharacterInputEvent& ev) override
  {
    EditorWindow* editor = Editor();
    // Values are plain ASCII numbers; anything else is not the field's.
    if (!editor || ev.character < 0x20 || ev.character > 0x7e)
      return false;
    return editor->Character(static_cast<char>(ev.character));
  }

  // ---- EditorSurface
  void SetWindowSize(int width, int height) override
  {
    // DPF's UI passes this on as the host's resize request (LV2 ui:resize, CLAP
    // request_resize, VST3 resizeView) or resizes the standalone's own window; a plain
    // top-level widget resizes its own window, and the host its parent.
    if (static_cast<int>(this->getWidth()) != width || static_cast<int>(this->getHeight()) != height)
      this->setSize(static_cast<uint>(width), static_cast<uint>(height));
  }
  void Repaint(int x, int y, int width, int height) override
  {
    if (width <= 0 || height <= 0)
      return;
    this->repaint(DGL_NAMESPACE::Rectangle<uint>(static_cast<uint>(std::max(0, x)), static_cast<uint>(std::max(0, y)),
                                                 static_cast<uint>(width), static_cast<uint>(height)));
  }
  void SetCursor(iplug::igraphics::ECursor cursor) override
  {
    this->setCursor(cursor == iplug::igraphics::ECursor::SizeNWSE ? DGL_NAMESPACE::kMouseCursorDiagonal
                                                                  : DGL_NAMESPACE::kMouseCursorArrow);
  }
  void SetPointerHidden(bool hidden, int x, int y) override
  {
    mPointer.SetHidden(this->getWindow().getNativeWindowHandle(), hidden, x, y);
  }

private:
  static iplug::igraphics::IMouseMod Modifiers(uint mod)
  {
    iplug::igraphics::IMouseMod m;
    m.S = (mod & DGL_NAMESPACE::kModifierShift) != 0;
    m.C = (mod & DGL_NAMESPACE::kModifierControl) != 0;
    m.A = (mod & DGL_NAMESPACE::kModifierAlt) != 0;
    return m;
  }

  PointerX11 mPointer;
};

} // namespace corvale

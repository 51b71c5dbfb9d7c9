// Corvale's editor in a DPF window (LV2, VST3, CLAP and the JACK standalone): DGL's cairo
// window around the editor bridge. Everything the editor does is in the bridge; this file
// only translates DPF's events and calls.
#include "DistrhoUI.hpp"

#include "EditorBridge.h"
#include "PointerX11.h"

#include <memory>

START_NAMESPACE_DISTRHO

class CorvaleUI final : public UI, private corvale::EditorHost
{
public:
  CorvaleUI() : UI(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT)
  {
    // The host's scale (LV2 ui:scaleFactor, CLAP and VST3 content scale) is the screen
    // factor; opening sizes the window through SetWindowSize.
    mBridge = std::make_unique<corvale::EditorBridge>(static_cast<corvale::EditorHost&>(*this), getScaleFactor());
  }

  ~CorvaleUI() override
  {
    // The bridge closes the editor, which may still show or hide the pointer.
    mBridge.reset();
  }

protected:
  // ---- Host to editor
  void parameterChanged(uint32_t index, float value) override
  {
    mBridge->ParameterChanged(static_cast<int>(index), value);
  }
#if DISTRHO_PLUGIN_WANT_PROGRAMS
  // A program arrives as the parameter changes it makes.
  void programLoaded(uint32_t) override {}
#endif
#if DISTRHO_PLUGIN_WANT_STATE
  void stateChanged(const char* key, const char* value) override
  {
    mBridge->StateChanged(key, value);
  }
#endif
  void uiScaleFactorChanged(double scaleFactor) override
  {
    mBridge->ScreenFactorChanged(scaleFactor);
  }
  void uiIdle() override
  {
    mBridge->Idle();
  }

  // ---- Window
  void onCairoDisplay(const CairoGraphicsContext& context) override
  {
    mBridge->Paint(context.handle);
  }

  bool onMouse(const MouseEvent& ev) override
  {
    const float x = static_cast<float>(ev.pos.getX()), y = static_cast<float>(ev.pos.getY());
    if (ev.press)
      mBridge->MousePress(static_cast<int>(ev.button), x, y, Modifiers(ev.mod), ev.time);
    else
      mBridge->MouseRelease(static_cast<int>(ev.button), x, y, Modifiers(ev.mod));
    return true;
  }

  bool onMotion(const MotionEvent& ev) override
  {
    mBridge->MouseMove(static_cast<float>(ev.pos.getX()), static_cast<float>(ev.pos.getY()), Modifiers(ev.mod));
    return true;
  }

  bool onScroll(const ScrollEvent& ev) override
  {
    // One unit per notch, up positive, as the knobs count it.
    const float d = static_cast<float>(ev.delta.getY());
    if (d != 0.0f)
      mBridge->Wheel(static_cast<float>(ev.pos.getX()), static_cast<float>(ev.pos.getY()), d, Modifiers(ev.mod));
    return true;
  }

  bool onKeyboard(const KeyboardEvent& ev) override
  {
    if (!ev.press)
      return false;
    using EKey = corvale::PromptOverlay::EKey;
    switch (ev.key)
    {
    case kKeyEscape:
      return mBridge->Key(EKey::Escape);
    case '\r':
    case '\n':
      return mBridge->Key(EKey::Enter);
    case kKeyBackspace:
      return mBridge->Key(EKey::Backspace);
    case kKeyUp:
      return mBridge->Key(EKey::Up);
    case kKeyDown:
      return mBridge->Key(EKey::Down);
    default:
      return false;
    }
  }

  bool onCharacterInput(const CharacterInputEvent& ev) override
  {
    // Values are plain ASCII numbers; anything else is not the field's.
    if (ev.character < 0x20 || ev.character > 0x7e)
      return false;
    return mBridge->Character(static_cast<char>(ev.character));
  }

private:
  static iplug::igraphics::IMouseMod Modifiers(uint mod)
  {
    iplug::igraphics::IMouseMod m;
    m.S = (mod & kModifierShift) != 0;
    m.C = (mod & kModifierControl) != 0;
    m.A = (mod & kModifierAlt) != 0;
    return m;
  }

  // ---- corvale::EditorHost
  void EditParameter(int paramIdx, bool started) override
  {
    editParameter(static_cast<uint32_t>(paramIdx), started);
  }
  void SetParameterValue(int paramIdx, float plainValue) override
  {
    setParameterValue(static_cast<uint32_t>(paramIdx), plainValue);
  }
  void SetState(const std::string& key, const std::string& value) override
  {
#if DISTRHO_PLUGIN_WANT_STATE
    setState(key.c_str(), value.c_str());
#else
    (void)key;
    (void)value;
#endif
  }
  void SetWindowSize(int width, int height) override
  {
    // DPF passes this on as the host's resize request (LV2 ui:resize, CLAP request_resize,
    // VST3 resizeView) or resizes the standalone's own window.
    if (static_cast<int>(getWidth()) != width || static_cast<int>(getHeight()) != height)
      setSize(static_cast<uint>(width), static_cast<uint>(height));
  }
  void Repaint(int x, int y, int width, int height) override
  {
    if (width <= 0 || height <= 0)
      return;
    repaint(Rectangle<uint>(static_cast<uint>(std::max(0, x)), static_cast<uint>(std::max(0, y)),
                            static_cast<uint>(width), static_cast<uint>(height)));
  }
  void SetCursor(iplug::igraphics::ECursor cursor) override
  {
    setCursor(cursor == iplug::igraphics::ECursor::SizeNWSE ? kMouseCursorDiagonal : kMouseCursorArrow);
  }
  void SetPointerHidden(bool hidden, int x, int y) override
  {
    mPointer.SetHidden(getWindow().getNativeWindowHandle(), hidden, x, y);
  }

  corvale::PointerX11 mPointer;
  std::unique_ptr<corvale::EditorBridge> mBridge;

  DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaleUI)
};

UI* createUI()
{
  return new CorvaleUI();
}

END_NAMESPACE_DISTRHO

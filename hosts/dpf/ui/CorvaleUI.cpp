// Corvale's editor in a DPF window (LV2, VST3, CLAP and the JACK standalone): DGL's cairo
// window around the editor bridge. Everything the editor does is in the bridge and the
// widget's handlers; this file only connects DPF's host calls.
#include "DistrhoUI.hpp"

#include "EditorBridge.h"
#include "EditorWidget.h"

#include <memory>

START_NAMESPACE_DISTRHO

class CorvaleUI final : public corvale::EditorWidget<UI>, private corvale::EditorHost
{
public:
  CorvaleUI() : EditorWidget<UI>(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT)
  {
    // The host's scale (LV2 ui:scaleFactor, CLAP and VST3 content scale) is the screen
    // factor; opening sizes the window through SetWindowSize.
    mBridge = std::make_unique<corvale::EditorBridge>(static_cast<corvale::EditorHost&>(*this),
                                                      static_cast<corvale::EditorSurface&>(*this), getScaleFactor());
  }

  ~CorvaleUI() override
  {
    // The bridge closes the editor, which may still show or hide the pointer.
    mBridge.reset();
  }

protected:
  corvale::EditorWindow* Editor() override { return mBridge.get(); }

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

private:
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

  std::unique_ptr<corvale::EditorBridge> mBridge;

  DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaleUI)
};

UI* createUI()
{
  return new CorvaleUI();
}

END_NAMESPACE_DISTRHO

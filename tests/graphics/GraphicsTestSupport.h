// What the graphics tests share: a small delegate with parameters shaped like the plug-in's,
// film strips drawn at run time whose frames are told apart by colour, a window and a host
// container that record what they are asked, and a fixture that opens a panel laid out like
// the real one.
#pragma once

#include "MouseDriver.h"
#include "RecordingHostView.h"
#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IBKnobControl.h"
#include "platform/graphics/IBSwitchControl.h"
#include "platform/graphics/IBubbleControl.h"
#include "platform/graphics/ICornerResizerControl.h"
#include "platform/graphics/IGraphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gfxtest {

using namespace iplug::igraphics;

enum TestParam
{
  kGain = 0,     // int 0..12, default 4, texts "-20dB" .. "40dB"
  kOutput,       // double -24..24, step 0.1, "dB"
  kHpf,          // int 0..4, texts "OFF" .. "360Hz"
  kMicPre,       // switch
  kOversampling, // switch with texts
  kNumTestParams
};

// Lookup names of the generated strips (absolute paths, found through the file fallback at
// scale 2): frame k of every strip is opaque RGB (4k, 128, 64) inside a half-transparent rim.
struct TestArt
{
  static const TestArt& Get();
  std::string dir;
  std::string Name(const char* base) const { return dir + "/" + base + ".png"; }
};

// The colour code inside frame k.
constexpr uint32_t FrameColour(int k)
{
  return 0xFF000000u | (static_cast<uint32_t>(4 * k) << 16) | 0x8040u;
}

class TestPlugin : public iplug::IPlugAPIBase
{
public:
  TestPlugin();

  void BeginInformHostOfParamChange(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  std::string GetParamHostID(int paramIdx) const override { return std::to_string(paramIdx + 1); }

  double Value(int paramIdx) const { return GetParam(paramIdx)->Value(); }

  std::vector<std::string> gestures; // "begin 0", "value 0", "end 0" in call order
  int actionCalls = 0;
};

// A control that counts how often it is drawn.
template <class Base>
class Counted : public Base
{
public:
  using Base::Base;
  void Draw(cairo_t* cr) override
  {
    ++draws;
    Base::Draw(cr);
  }
  int draws = 0;
};

struct FakeWindow : IGraphicsWindow
{
  void SetWindowSize(int w, int h) override { sizes.emplace_back(w, h); }
  void SetCursor(ECursor c) override { cursor = c; }
  void SetCursorHidden(bool h, float x, float y) override
  {
    hidden = h;
    restoreX = x;
    restoreY = y;
  }
  int PromptForMenu(const IPopupMenu& m, const IRECT& bounds) override
  {
    ++menuCalls;
    menu = m;
    promptBounds = bounds;
    return menuAnswer;
  }
  bool PromptForText(const IRECT& bounds, const IText&, const std::string& initial, std::string& result) override
  {
    ++textCalls;
    promptBounds = bounds;
    textInitial = initial;
    result = textAnswer;
    return textAccept;
  }

  std::vector<std::pair<int, int>> sizes;
  ECursor cursor = ECursor::Arrow;
  bool hidden = false;
  float restoreX = 0, restoreY = 0;
  int menuAnswer = -1, menuCalls = 0;
  IPopupMenu menu;
  IRECT promptBounds;
  bool textAccept = false;
  std::string textAnswer, textInitial;
  int textCalls = 0;
};

using testsupport::RecordingHostView;

using CountedKnob = Counted<IBKnobControl>;
using CountedSwitch = Counted<IBSwitchControl>;

// Indices in the control list after the layout (the background is 0).
enum PanelControl
{
  kBackgroundCtl = 0,
  kMicCtl,
  kGainCtl,
  kOutputCtl,
  kHpfCtl,
  kOversamplingCtl,
  kNumPanelControls
};

// ARGB of one screen pixel.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y);
// True when both image surfaces hold the same pixels.
bool SamePixels(cairo_surface_t* a, cairo_surface_t* b);

using testsupport::Left;
using testsupport::Right;

class EditorTest : public ::testing::Test, protected testsupport::MouseDriver
{
protected:
  EditorTest() : MouseDriver(ui) {}
  void SetUp() override { Open(); }

  void Open(double dpi = 96.0);
  void Close() { plug.CloseEditor(); ui = nullptr; }

  IControl* Ctl(int idx) const { return ui->GetControl(idx); }
  CountedKnob* Knob(int idx) const { return static_cast<CountedKnob*>(ui->GetControl(idx)); }
  CountedSwitch* Switch(int idx) const { return static_cast<CountedSwitch*>(ui->GetControl(idx)); }

  // Which frame the panel's pixels show in the middle of a control, from its colour code.
  int FrameShown(IControl* c);

  TestPlugin plug;
  FakeWindow window;
  IGraphics* ui = nullptr;
};

} // namespace gfxtest

// What the editor tests share: a real Corvale connected to the binding tests' host, its editor
// opened headless with the real layout and art, a window and a host view container that
// record what they are asked, and mouse helpers that aim at controls in panel pixels and send
// screen pixels, as a window would.
#pragma once

#include "MouseDriver.h"
#include "RecordingHostView.h"
#include "TestHost.h"
#include "plugin/Corvale.h"
#include "platform/graphics/IBKnobControl.h"
#include "platform/graphics/IBSwitchControl.h"
#include "platform/graphics/IBubbleControl.h"
#include "platform/graphics/ICornerResizerControl.h"
#include "platform/graphics/IGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace editortest {

using namespace iplug::igraphics;

// Positions in the control list after the layout; the background is beneath everything.
enum Ctl
{
  kBackgroundCtl = 0,
  kPreampPowerCtl,
  kFilterPowerCtl,
  kMicCtl,
  kPhaseCtl,
  kGainCtl,
  kOutputCtl,
  kHpfCtl,
  kLpfCtl,
  kOversamplingCtl,
  kNumCtls
};

struct RecordingWindow : IGraphicsWindow
{
  void SetWindowSize(int w, int h) override { sizes.emplace_back(w, h); }
  int PromptForMenu(const IPopupMenu& m, const IRECT& bounds) override
  {
    menus.push_back(m);
    promptBounds = bounds;
    return menuAnswer;
  }
  bool PromptForText(const IRECT& bounds, const IText&, const std::string& initial, std::string& result) override
  {
    ++textPrompts;
    promptBounds = bounds;
    textInitial = initial;
    result = textAnswer;
    return textAccept;
  }

  std::vector<std::pair<int, int>> sizes;
  std::vector<IPopupMenu> menus;
  int menuAnswer = -1;
  IRECT promptBounds;
  int textPrompts = 0;
  std::string textInitial;
  std::string textAnswer;
  bool textAccept = false;
};

using testsupport::RecordingHostView;

// A chunk with the given editor part and the plug-in's present values.
AAX_CChunkRecord ChunkWithEditor(const Corvale& plug, int32_t width, int32_t height, float scale);

using testsupport::Left;
using testsupport::Right;

// A Corvale as a host holds it: connected, initialised, its editor open on a 96 dpi screen.
class CorvaleEditor : public ::testing::Test, protected testsupport::MouseDriver
{
protected:
  CorvaleEditor();
  ~CorvaleEditor() override;

  void Open(double dotsPerInch = 96.0);
  void Close();

  IControl* Ctl(int idx) const { return ui->GetControl(idx); }
  // The frame (1 .. N) the control's value shows.
  int Frame(int idx) const;
  IBubbleControl& Bubble() const { return *ui->GetBubbleControl(); }
  // Sets a parameter the way a host does and lets the editor take it in.
  void HostSets(int paramIdx, double value);
  double Value(int paramIdx) const { return plug.GetParam(paramIdx)->Value(); }
  std::string Display(int paramIdx) const { return plug.GetParam(paramIdx)->GetDisplay(true); }

  // The mouse aimed at a control by its place in the list.
  void Click(int idx, const IMouseMod& m = Left()) { MouseDriver::Click(Ctl(idx), m); }
  void DoubleClick(int idx, const IMouseMod& m = Left()) { MouseDriver::DoubleClick(Ctl(idx), m); }
  void DragBy(int idx, float dy, const IMouseMod& m = Left()) { MouseDriver::DragBy(Ctl(idx), dy, m); }
  void Wheel(int idx, float d) { MouseDriver::Wheel(Ctl(idx), d); }

  TestHost host;
  Corvale plug{iplug::InstanceInfo{}};
  RecordingWindow window;
  IGraphics* ui = nullptr;
};

} // namespace editortest

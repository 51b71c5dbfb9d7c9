// The controls under the mouse on the real panel: knob drags and the wheel, switch clicks and
// double-clicks, the value bubble, right presses and the value prompts.
#include "EditorHarness.h"

namespace editortest {
namespace {

// Ticks until the value bubble has gone, so that a case sees only the bubble it causes.
void HideBubble(IGraphics& ui)
{
  // At most 100 ticks, so a bubble that never hides fails the assertion below instead of looping
  // forever.
  for (int i = 0; i < 100 && ui.GetBubbleControl()->IsShown(); ++i)
    ui.Tick();
  ASSERT_FALSE(ui.GetBubbleControl()->IsShown());
}

// The first two cases bracket the step threshold: 17 px of upward travel leaves gain on the 0dB
// step, while 18 px reaches 5dB. For output, 210 px covers the full 24 dB from -24 to 0, and Shift
// gives a tenth of that: -24 + 2.4 = -21.6.
TEST_F(CorvaleEditor, KnobDragsMoveByTravelAndShowTheValue)
{
  // dy < 0 is up. Each case is one press, so the clamp case goes down and back up in one drag.
  const struct
  {
    const char* what;
    int ctl, param;
    double start;
    std::vector<float> moves;
    bool shift;
    double expected;
    const char* bubble;
  } cases[] = {
    {"17 px up stays at 0dB", kGainCtl, corvale::kGain, 4, {-17}, false, 4, "0dB"},
    {"18 px up reaches 5dB", kGainCtl, corvale::kGain, 4, {-18}, false, 5, "5dB"},
    {"down past the end stays at -20dB", kGainCtl, corvale::kGain, 4, {300, 300}, false, 0, "-20dB"},
    {"back up counts from the clamp", kGainCtl, corvale::kGain, 4, {300, 300, -18}, false, 1, "-15dB"},
    {"output 210 px from -24 dB gives 0.0", kOutputCtl, corvale::kOutput, -24, {-210}, false, 0.0, "0.0 dB"},
    {"with Shift the same travel gives -21.6", kOutputCtl, corvale::kOutput, -24, {-210}, true, -21.6, "-21.6 dB"},
    {"high-pass: 52 px is less than half a step", kHpfCtl, corvale::kHpf, 0, {-52}, false, 0, "OFF"},
    {"high-pass: 53 px is more", kHpfCtl, corvale::kHpf, 0, {-53}, false, 1, "45Hz"},
    {"low-pass: the full travel", kLpfCtl, corvale::kLpf, 0, {-420}, false, 4, "2kHz"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case starts from its own value, set by the host, so no case depends on the one before.
    HostSets(c.param, c.start);
    const IRECT r = Ctl(c.ctl)->GetRECT();
    // y follows the moves, so Release lands where the last Move ended.
    float y = r.MH();
    Press(r.MW(), y, Left(c.shift));
    for (float d : c.moves)
    {
      y += d;
      Move(r.MW(), y, d, Left(c.shift));
    }
    Release(r.MW(), y, Left(c.shift));
    // A tolerance is needed because output values such as -21.6 come from continuous travel.
    EXPECT_NEAR(Value(c.param), c.expected, 1e-9);
    ASSERT_TRUE(Bubble().IsShown());
    EXPECT_EQ(Bubble().GetCaller(), Ctl(c.ctl));
    EXPECT_EQ(Bubble().GetText(), c.bubble);
    // Above the middle of the knob's top edge.
    EXPECT_FLOAT_EQ(Bubble().GetRECT().MW(), r.MW());
    // The bubble's bottom may not fall below the knob's top edge.
    EXPECT_LE(Bubble().GetRECT().B, r.T);
  }
}

// Stepped parameters move exactly one step per wheel event in its direction, stopping at their
// ends: high-pass index 4 (360Hz) stays at 4. Output moves continuously, 2 units at 0.48 dB giving
// 0.96.
TEST_F(CorvaleEditor, WheelStepsStoppedParametersAndNudgesTheOutput)
{
  const struct
  {
    const char* what;
    int ctl, param;
    double start;
    float d;
    double expected;
  } cases[] = {
    {"up at 360Hz stays", kHpfCtl, corvale::kHpf, 4, 1.0f, 4},
    {"down at OFF stays", kHpfCtl, corvale::kHpf, 0, -1.0f, 0},
    {"one step up, however large the movement", kHpfCtl, corvale::kHpf, 1, 3.0f, 2},
    {"no movement, no step", kHpfCtl, corvale::kHpf, 2, 0.0f, 2},
    {"gain one step down", kGainCtl, corvale::kGain, 4, -1.0f, 3},
    {"output: 0.48 dB a unit", kOutputCtl, corvale::kOutput, 0, 2.0f, 0.96},
  };
  for (const auto& c : cases)
  {
    HostSets(c.param, c.start);
    Wheel(c.ctl, c.d);
    EXPECT_NEAR(Value(c.param), c.expected, 1e-9) << c.what;
  }
}

// A double-click is two toggles, so the switch ends at its default. Preamp power defaults to on
// (frame 2), so its click gives 0.
TEST_F(CorvaleEditor, SwitchesToggleOnClickAndDoubleClickLeavesThem)
{
  const struct
  {
    const char* what;
    int ctl, param;
    bool doubleClick;
    double expected;
    int frame;
    const char* bubble; // nullptr: the switch shows none
  } cases[] = {
    {"mic click", kMicCtl, corvale::kMicPre, false, 1, 2, nullptr},
    {"mic double-click", kMicCtl, corvale::kMicPre, true, 0, 1, nullptr},
    {"phase click", kPhaseCtl, corvale::kPhase, false, 1, 2, nullptr},
    {"phase double-click", kPhaseCtl, corvale::kPhase, true, 0, 1, nullptr},
    {"oversampling click", kOversamplingCtl, corvale::kOversampling, false, 1, 2, "Oversampling On"},
    {"oversampling double-click", kOversamplingCtl, corvale::kOversampling, true, 0, 1, "Oversampling Off"},
    {"preamp power click", kPreampPowerCtl, corvale::kPreampBypass, false, 0, 1, nullptr},
    {"filter power click", kFilterPowerCtl, corvale::kFilterBypass, false, 1, 2, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Resetting to the default and hiding the bubble lets each case see only its own toggle and
    // bubble.
    HostSets(c.param, plug.GetParam(c.param)->GetDefault());
    HideBubble(*ui);
    if (c.doubleClick)
      DoubleClick(c.ctl);
    else
      Click(c.ctl);
    EXPECT_EQ(Value(c.param), c.expected);
    EXPECT_EQ(Frame(c.ctl), c.frame);
    // Only the oversampling switch has the bubble action.
    if (c.bubble)
    {
      EXPECT_TRUE(Bubble().IsShown());
      EXPECT_EQ(Bubble().GetText(), c.bubble);
    }
    else
      EXPECT_FALSE(Bubble().IsShown()) << Bubble().GetText();
  }
}

TEST_F(CorvaleEditor, RightPressChangesNothing)
{
  for (int ctl : {kGainCtl, kOutputCtl, kHpfCtl, kMicCtl, kPhaseCtl, kOversamplingCtl, kPreampPowerCtl})
  {
    const int param = Ctl(ctl)->GetParamIdx();
    const double before = Value(param);
    const IRECT r = Ctl(ctl)->GetRECT();
    host.calls.clear();
    Press(r.MW(), r.MH(), Right());
    Move(r.MW(), r.MH() - 100, -100, Right());
    Release(r.MW(), r.MH() - 100, Right());
    DoubleClick(ctl, Right());
    EXPECT_EQ(Value(param), before) << "control " << ctl;
    EXPECT_TRUE(host.calls.empty()) << "control " << ctl;
    EXPECT_FALSE(Bubble().IsShown()) << "control " << ctl;
    // window.menus and textPrompts are never cleared in this loop, so a menu or prompt from any
    // control fails every later control too.
    EXPECT_TRUE(window.menus.empty() && window.textPrompts == 0) << "control " << ctl;
  }
}

TEST_F(CorvaleEditor, DoubleClickOnASteppedKnobOffersItsTexts)
{
  const std::vector<std::string> gainTexts = {"-20dB", "-15dB", "-10dB", "-5dB", "0dB",  "5dB", "10dB",
                                              "15dB",  "20dB",  "25dB",  "30dB", "35dB", "40dB"};
  const struct
  {
    int ctl, param;
    std::vector<std::string> texts;
    size_t current;
  } cases[] = {
    {kGainCtl, corvale::kGain, gainTexts, 4},
    {kHpfCtl, corvale::kHpf, {"OFF", "45Hz", "70Hz", "160Hz", "360Hz"}, 0},
    {kLpfCtl, corvale::kLpf, {"OFF", "8kHz", "6kHz", "4kHz", "2kHz"}, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.texts.back());
    window.menus.clear();
    // Picks the next-to-last text: for gain's 13 texts the answer is 11, "35dB", shown as frame 12
    // because frames count from 1.
    window.menuAnswer = static_cast<int>(c.texts.size()) - 2;
    DoubleClick(c.ctl);
    ASSERT_EQ(window.menus.size(), 1u);
    const IPopupMenu& menu = window.menus[0];
    ASSERT_EQ(menu.items.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i)
    {
      EXPECT_EQ(menu.items[i].text, c.texts[i]);
      // Only the current value is checked, which is gain's 0dB (index 4) and OFF for both filters.
      EXPECT_EQ(menu.items[i].checked, i == c.current) << c.texts[i];
    }
    EXPECT_EQ(window.promptBounds, Ctl(c.ctl)->GetRECT());
    EXPECT_EQ(Display(c.param), c.texts[c.texts.size() - 2]);
    EXPECT_EQ(Frame(c.ctl), static_cast<int>(c.texts.size()) - 1);

    // Cancelled, nothing changes and the host is sent no value (the first click of the
    // double-click still touches and releases the parameter, as any click does).
    host.requests.clear();
    // -1 is the dismissed list, so nothing is chosen.
    window.menuAnswer = -1;
    DoubleClick(c.ctl);
    EXPECT_EQ(Display(c.param), c.texts[c.texts.size() - 2]);
    // Only requests are checked: the first click's touch and release still land in host.calls.
    EXPECT_TRUE(host.requests.empty());
  }
}

TEST_F(CorvaleEditor, DoubleClickOnTheOutputKnobAsksForANumber)
{
  window.textAccept = true;
  window.textAnswer = "6";
  DoubleClick(kOutputCtl);
  ASSERT_EQ(window.textPrompts, 1);
  EXPECT_TRUE(window.menus.empty());
  EXPECT_EQ(window.textInitial, "0.0");
  // The output knob spans 343..448 by 31..136, centred at (395.5, 83.5), so a 40 x 16 box starts
  // at 375.5, 75.5.
  EXPECT_EQ(window.promptBounds, IRECT(375.5f, 75.5f, 415.5f, 91.5f)) << "40 x 16, centred on the knob";
  EXPECT_EQ(Value(corvale::kOutput), 6.0);
  EXPECT_EQ(Frame(kOutputCtl), 39);

  window.textAccept = false;
  window.textAnswer = "-12";
  DoubleClick(kOutputCtl);
  // The prompt opens on the value the first prompt set, not on the default.
  EXPECT_EQ(window.textInitial, "6.0");
  EXPECT_EQ(Value(corvale::kOutput), 6.0) << "a cancelled prompt changed the value";
}

} // namespace
} // namespace editortest

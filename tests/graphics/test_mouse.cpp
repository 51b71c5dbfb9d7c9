// Knob drags and wheel, switch clicks, the host's first refusal of a press, right presses,
// double-click prompts and the value bubble's text.
#include "GraphicsTestSupport.h"

namespace gfxtest {
namespace {

// A left press with Shift and Control set as asked, for the fine-drag cases.
IMouseMod With(bool shift, bool control)
{
  IMouseMod m = Left();
  m.S = shift;
  m.C = control;
  return m;
}

TEST_F(EditorTest, KnobDragMovesByTravelOverHeightAndGearing)
{
  // dy < 0 is upwards. Drags run in the order given on one open panel.
  const struct
  {
    const char* what;
    int ctl, param;
    double start;
    std::vector<float> drags;
    bool shift, control;
    double expected;
  } cases[] = {
    {"17 px up stays at 0dB", kGainCtl, kGain, 4, {-17}, false, false, 4},
    {"18 px up reaches 5dB", kGainCtl, kGain, 4, {-18}, false, false, 5},
    {"one step per 35 px", kGainCtl, kGain, 4, {-35 * 3}, false, false, 7},
    {"down past the end stays at -20dB", kGainCtl, kGain, 4, {600}, false, false, 0},
    {"back up counts from the clamp", kGainCtl, kGain, 4, {600, -18}, false, false, 1},
    {"output 210 px from -24 gives 0 dB", kOutputCtl, kOutput, -24, {-210}, false, false, 0.0},
    {"with Shift the same travel gives -21.6", kOutputCtl, kOutput, -24, {-210}, true, false, -21.6},
    {"with Control too", kOutputCtl, kOutput, -24, {-210}, false, true, -21.6},
    {"filter knob: 105 px per step", kHpfCtl, kHpf, 0, {-52}, false, false, 0},
    {"filter knob: past half a step", kHpfCtl, kHpf, 0, {-53}, false, false, 1},
  };
  // Full travel is the 105 px knob height times gearing 4, which is 420 px. Gain's 12 steps are
  // therefore 35 px each, and the value rounds: 17 px stays put, while 18 px, past 17.5, moves one
  // step. For output, 210 px is half of 48 dB, so -24 dB becomes 0 dB. Shift or Control cut the
  // travel tenfold, giving 2.4 dB. The filter's 4 steps are 105 px each, with the half step at
  // 52.5 px.
  for (const auto& c : cases)
  {
    // Both the control and the parameter get the start value, so each case begins consistent
    // whatever the previous case left.
    ui->SetControlValueFromDelegate(c.param, plug.GetParam(c.param)->ToNormalized(c.start));
    plug.GetParam(c.param)->Set(c.start);
    IControl* knob = Ctl(c.ctl);
    const IRECT& r = knob->GetRECT();
    // One press for the whole travel, so that the clamp case goes down and up in one drag.
    Press(r.MW(), r.MH(), With(c.shift, c.control));
    float y = r.MH();
    for (float d : c.drags)
    {
      // y accumulates so the release lands where the last drag ended; the clamp case shows travel
      // past the end is dropped, since 18 px up from -20dB then reaches -15dB.
      y += d;
      ui->OnMouseDrag(Screen(r.MW()), Screen(y), 0, Screen(d), With(c.shift, c.control));
    }
    Release(r.MW(), y, With(c.shift, c.control));
    EXPECT_NEAR(plug.Value(c.param), c.expected, 1e-9) << c.what;
  }
}

TEST_F(EditorTest, KnobDragIsOneGestureAndHidesThePointerMeanwhile)
{
  IControl* gain = Ctl(kGainCtl);
  const IRECT& r = gain->GetRECT();
  Press(r.MW(), r.MH());
  // Pressing a knob hides the pointer; after the release it must show again and be put back at the
  // press point.
  EXPECT_TRUE(window.hidden);
  ui->OnMouseDrag(Screen(r.MW()), Screen(r.MH() - 40), 0, Screen(-40), Left());
  Release(r.MW(), r.MH() - 40);
  EXPECT_FALSE(window.hidden);
  EXPECT_FLOAT_EQ(window.restoreX, Screen(r.MW()));
  EXPECT_FLOAT_EQ(window.restoreY, Screen(r.MH()));
  // 40 px is 1.14 steps, rounding to one, and the single drag yields one value between begin and
  // end.
  EXPECT_EQ(plug.gestures, (std::vector<std::string>{"begin 0", "value 0", "end 0"}));
  EXPECT_EQ(plug.Value(kGain), 5);
}

// Mouse positions reach the knob divided by draw scale and screen factor: 17 screen-independent
// pixels must stay below the step whatever the scale.
TEST_F(EditorTest, KnobDragTravelIsInUnscaledPixels)
{
  const struct
  {
    double dpi;
    float scale;
  } cases[] = {{96, 2.0f}, {192, 1.0f}, {144, 1.5f}, {96, 0.5f}};
  for (const auto& c : cases)
  {
    ui->SetWindowDPI(c.dpi);
    ui->Resize(575, 333, c.scale);
    ui->Tick();
    // 17 and 18 unscaled pixels straddle the 17.5 px half step, so only the 18 px drag may move
    // gain at each DPI and scale.
    for (float travel : {-17.0f, -18.0f})
    {
      plug.GetParam(kGain)->Set(4);
      ui->SetControlValueFromDelegate(kGain, plug.GetParam(kGain)->GetNormalized());
      DragBy(Ctl(kGainCtl), travel);
      EXPECT_EQ(plug.Value(kGain), travel == -17.0f ? 4 : 5) << c.dpi << " dpi, scale " << c.scale << ", " << travel;
    }
  }
}

TEST_F(EditorTest, WheelMovesSteppedKnobsOneStepAndOthersByHundredths)
{
  const struct
  {
    const char* what;
    int ctl, param;
    double start;
    float d;
    bool fine;
    double expected;
  } cases[] = {
    {"up at 360Hz stays", kHpfCtl, kHpf, 4, 1, false, 4},
    {"down at OFF stays", kHpfCtl, kHpf, 0, -1, false, 0},
    {"one step whatever the amount", kGainCtl, kGain, 4, 3.5f, false, 5},
    {"down one step", kGainCtl, kGain, 4, -0.2f, false, 3},
    {"zero leaves it", kGainCtl, kGain, 4, 0, false, 4},
    {"output: 0.48 dB per unit", kOutputCtl, kOutput, 0, 1, false, 0.48},
    {"output: 0.048 dB fine", kOutputCtl, kOutput, 0, 1, true, 0.048},
    {"output: two units down", kOutputCtl, kOutput, 0, -2, false, -0.96},
    {"output: clamped at the top", kOutputCtl, kOutput, 24, 1, false, 24},
  };
  // Stepped knobs move one step by the wheel's sign, and zero leaves them. Output moves a
  // hundredth of its 48 dB range per unit, 0.48 dB, or a thousandth with Shift, and the ends
  // clamp.
  for (const auto& c : cases)
  {
    plug.GetParam(c.param)->Set(c.start);
    ui->SetControlValueFromDelegate(c.param, plug.GetParam(c.param)->GetNormalized());
    IMouseMod m;
    m.S = c.fine;
    Wheel(Ctl(c.ctl), c.d, m);
    EXPECT_NEAR(plug.Value(c.param), c.expected, 1e-9) << c.what;
  }
}

TEST_F(EditorTest, SwitchClickTogglesAndDoubleClickTogglesTwice)
{
  IControl* mic = Ctl(kMicCtl);
  // A click toggles 0 to 1, which shows frame 2.
  Click(mic);
  EXPECT_EQ(plug.Value(kMicPre), 1);
  EXPECT_EQ(FrameShown(mic), 2);
  Click(mic);
  EXPECT_EQ(plug.Value(kMicPre), 0);

  plug.gestures.clear();
  // The two presses toggle twice, back to 0, and a switch opens no prompt.
  DoubleClick(mic);
  EXPECT_EQ(plug.Value(kMicPre), 0);
  EXPECT_EQ(FrameShown(mic), 1);
  EXPECT_EQ(window.menuCalls + window.textCalls, 0);
  // Each press of the double-click is a gesture of its own.
  EXPECT_EQ(plug.gestures,
            (std::vector<std::string>{"begin 3", "value 3", "end 3", "begin 3", "value 3", "end 3"}));
}

TEST_F(EditorTest, OnlyControlsWithTheBubbleActionShowIt)
{
  // The mic switch has no bubble action, so neither the counter nor the bubble changes.
  Click(Ctl(kMicCtl));
  EXPECT_FALSE(ui->GetBubbleControl()->IsShown());
  EXPECT_EQ(plug.actionCalls, 0);

  const struct
  {
    int ctl;
    const char* text;
  } cases[] = {{kOversamplingCtl, "Oversampling On"}, {kOversamplingCtl, "Oversampling Off"}};
  for (const auto& c : cases)
  {
    // Oversampling starts at 0, so the clicks give On, then Off.
    Click(Ctl(c.ctl));
    ASSERT_TRUE(ui->GetBubbleControl()->IsShown());
    EXPECT_EQ(ui->GetBubbleControl()->GetText(), c.text);
  }
  Wheel(Ctl(kGainCtl), 1);
  EXPECT_EQ(ui->GetBubbleControl()->GetText(), "5dB");
  // One wheel unit down is -0.48 dB, shown to one decimal.
  Wheel(Ctl(kOutputCtl), -1);
  EXPECT_EQ(ui->GetBubbleControl()->GetText(), "-0.5 dB");
  // Highpass is already OFF and stays there, yet the bubble still shows, with the filter knob as
  // its caller.
  Wheel(Ctl(kHpfCtl), -1);
  EXPECT_EQ(ui->GetBubbleControl()->GetText(), "OFF");
  EXPECT_EQ(ui->GetBubbleControl()->GetCaller(), Ctl(kHpfCtl));
}

TEST_F(EditorTest, RightPressChangesNothing)
{
  RecordingHostView host;
  // Runs first without and then with a host container; either way, right presses and drags must
  // change nothing.
  for (bool withHost : {false, true})
  {
    ui->SetHostViewContainer(withHost ? &host : nullptr);
    for (int ctl : {kGainCtl, kMicCtl, kOversamplingCtl})
    {
      Click(Ctl(ctl), Right());
      DragBy(Ctl(ctl), -200, Right());
    }
  }
  EXPECT_TRUE(plug.gestures.empty());
  EXPECT_EQ(plug.Value(kGain), 4);
  EXPECT_EQ(plug.Value(kMicPre), 0);
  EXPECT_FALSE(ui->GetBubbleControl()->IsShown());
  // With the host attached, the right press is offered to it with the right-button flag.
  ASSERT_FALSE(host.offers.empty());
  EXPECT_EQ(host.offers.front().second, kHostModRightButton);
}

TEST_F(EditorTest, PressIsOfferedToTheHostFirst)
{
  RecordingHostView host;
  // The host's own Alt is merged into the offer with the press's Shift and Control.
  host.hostModifiers = kHostModAlt;
  ui->SetHostViewContainer(&host);
  IMouseMod m = Left();
  m.S = true;
  m.C = true;
  Click(Ctl(kMicCtl), m);
  ASSERT_EQ(host.offers.size(), 1u);
  // Host IDs are index plus one, so MicPre, index 3, is offered as "4"; the host declines, so the
  // switch still toggles.
  EXPECT_EQ(host.offers[0].first, "4");
  EXPECT_EQ(host.offers[0].second, kHostModShift | kHostModControl | kHostModAlt);
  EXPECT_EQ(plug.Value(kMicPre), 1);

  // Presses on controls without a parameter are not offered.
  Click(Ctl(kBackgroundCtl));
  EXPECT_EQ(host.offers.size(), 1u);

  // Once the host accepts, presses never reach the controls: there are no gestures, and the values
  // and the bubble stay as they were.
  host.accept = true;
  plug.gestures.clear();
  for (int ctl : {kMicCtl, kOversamplingCtl, kGainCtl})
  {
    Click(Ctl(ctl));
    DragBy(Ctl(ctl), -100);
  }
  EXPECT_TRUE(plug.gestures.empty());
  EXPECT_EQ(plug.Value(kMicPre), 1);
  EXPECT_EQ(plug.Value(kGain), 4);
  EXPECT_FALSE(ui->GetBubbleControl()->IsShown());
}

TEST_F(EditorTest, DoubleClickOnKnobWithTextsOffersThemInAMenu)
{
  // Item 8 is "20dB", so gain becomes 8 and shows frame 9; item 4, the current "0dB", is the
  // checked one.
  window.menuAnswer = 8;
  DoubleClick(Ctl(kGainCtl));
  ASSERT_EQ(window.menuCalls, 1);
  const std::vector<std::string> expected = {"-20dB", "-15dB", "-10dB", "-5dB", "0dB",  "5dB", "10dB",
                                             "15dB",  "20dB",  "25dB",  "30dB", "35dB", "40dB"};
  ASSERT_EQ(window.menu.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(window.menu.items[i].text, expected[i]);
    EXPECT_EQ(window.menu.items[i].checked, i == 4) << expected[i];
  }
  EXPECT_EQ(window.promptBounds, Ctl(kGainCtl)->GetRECT());
  EXPECT_EQ(plug.Value(kGain), 8);
  EXPECT_EQ(FrameShown(Ctl(kGainCtl)), 9);
  EXPECT_EQ(window.textCalls, 0);
}

TEST_F(EditorTest, DoubleClickOnKnobWithoutTextsOffersATextField)
{
  window.textAccept = true;
  // Output has no display texts, so a text field opens with the current value, "0.0", and the
  // answer "6" becomes 6 dB.
  window.textAnswer = "6";
  DoubleClick(Ctl(kOutputCtl));
  ASSERT_EQ(window.textCalls, 1);
  EXPECT_EQ(window.textInitial, "0.0");
  EXPECT_EQ(window.promptBounds, IRECT(375.5f, 75.5f, 415.5f, 91.5f));
  EXPECT_DOUBLE_EQ(plug.Value(kOutput), 6.0);
  // The first press of the double-click is a gesture of its own, without a value.
  EXPECT_EQ(plug.gestures, (std::vector<std::string>{"begin 1", "end 1", "begin 1", "value 1", "end 1"}));
  EXPECT_EQ(ui->GetBubbleControl()->GetText(), "6.0 dB");
}

TEST_F(EditorTest, CancelledPromptChangesNothing)
{
  // FakeWindow's defaults, a menu answer of -1 and a text prompt not accepted, cancel both
  // prompts.
  DoubleClick(Ctl(kGainCtl));
  DoubleClick(Ctl(kOutputCtl));
  EXPECT_EQ(window.menuCalls, 1);
  EXPECT_EQ(window.textCalls, 1);
  EXPECT_EQ(plug.Value(kGain), 4);
  EXPECT_EQ(plug.Value(kOutput), 0.0);
  // rfind at position 0 tests for a "value" prefix, so no recorded gesture may carry a value.
  for (const std::string& g : plug.gestures)
    EXPECT_EQ(g.rfind("value", 0), std::string::npos) << g;
}

} // namespace
} // namespace gfxtest

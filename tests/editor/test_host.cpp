// The editor between the plug-in and its host, through the binding: host changes shown without
// being sent back, editor gestures sent as the host expects them, presses the host's view
// container takes for itself, and the host's highlight requests.
#include "EditorHarness.h"

#include <algorithm>
#include <functional>

namespace editortest {
namespace {

double Normalized(const Corvale& plug, int paramIdx, double value)
{
  return plug.GetParam(paramIdx)->ToNormalized(value);
}

TEST_F(CorvaleEditor, HostChangesReachTheControlsAtTheNextTickAndGoNoFurther)
{
  const struct
  {
    int param;
    double value;
    int ctl;
    int frame;
  } cases[] = {
    {corvale::kOutput, 6.0, kOutputCtl, 39},
    {corvale::kGain, 10, kGainCtl, 11},
    {corvale::kOversampling, 1, kOversamplingCtl, 2}, // a control with the bubble action
    {corvale::kMicPre, 1, kMicCtl, 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.param);
    const int before = Frame(c.ctl);
    ASSERT_EQ(plug.UpdateParameterNormalizedValue(plug.GetParamHostID(c.param), Normalized(plug, c.param, c.value)),
              AAX_SUCCESS);
    EXPECT_EQ(Value(c.param), c.value);
    EXPECT_EQ(Frame(c.ctl), before) << "the editor is only touched by its own thread, at a tick";
    ui->Tick();
    EXPECT_EQ(Frame(c.ctl), c.frame);
    EXPECT_FALSE(Bubble().IsShown()) << "the action ran for a change the editor did not make";
  }
  EXPECT_TRUE(host.calls.empty()) << "a host change was reported back to the host";
}

TEST_F(CorvaleEditor, HostChangesPassOverTheControlTheMouseHolds)
{
  const IRECT r = Ctl(kGainCtl)->GetRECT();
  Press(r.MW(), r.MH());
  plug.UpdateParameterNormalizedValue(plug.GetParamHostID(corvale::kGain), Normalized(plug, corvale::kGain, 10));
  plug.UpdateParameterNormalizedValue(plug.GetParamHostID(corvale::kHpf), Normalized(plug, corvale::kHpf, 3));
  ui->Tick();
  EXPECT_EQ(Frame(kGainCtl), 5) << "moved under the pointer";
  EXPECT_EQ(Frame(kHpfCtl), 4);
  Release(r.MW(), r.MH());
}

// Every editor change reaches the host as touch, set, release under the parameter's
// identifier, reaches the processing (OnParamChange), and the host's answer coming back at
// the next tick neither moves the control nor is sent out again.
TEST_F(CorvaleEditor, EditorGesturesReachTheHostAsTouchSetRelease)
{
  const struct
  {
    const char* what;
    std::function<void()> gesture;
    std::string id;
    int sets;
    int param;
    double value;
  } cases[] = {
    {"mic click", [this] { Click(kMicCtl); }, "7", 1, corvale::kMicPre, 1},
    {"oversampling click", [this] { Click(kOversamplingCtl); }, "9", 1, corvale::kOversampling, 1},
    {"gain drag of 8 moves", [this] { DragBy(kGainCtl, -40); }, "1", 8, corvale::kGain, 5},
    {"output prompt",
     [this] {
       window.textAccept = true;
       window.textAnswer = "-3";
       ui->OnMouseDblClick(Screen(395), Screen(83), Left());
       Release(395, 83);
     },
     "2", 1, corvale::kOutput, -3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    host.requests.clear();
    c.gesture();

    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls.front(), "touch " + c.id);
    EXPECT_EQ(host.calls.back(), "release " + c.id);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "set " + c.id), c.sets);
    EXPECT_EQ(host.calls.size(), static_cast<size_t>(c.sets) + 2) << "calls for other parameters";
    EXPECT_EQ(host.requests.back().second, Normalized(plug, c.param, c.value));
    EXPECT_EQ(Value(c.param), c.value);

    const size_t callsBefore = host.calls.size();
    ui->Tick();
    EXPECT_EQ(host.calls.size(), callsBefore) << "the host's answer was sent back to it";
    EXPECT_EQ(plug.GetParam(c.param)->Value(), c.value);
  }
  // The processing heard the switch: oversampling adds its latency.
  EXPECT_EQ(plug.CurrentLatency(), 64);
}

TEST_F(CorvaleEditor, PressesAreOfferedToTheHostViewFirst)
{
  RecordingHostView view;
  ui->SetHostViewContainer(&view);

  IMouseMod shift = Left(true);
  IMouseMod controlAlt = Left();
  controlAlt.C = controlAlt.A = true;
  const struct
  {
    const char* what;
    int ctl;
    IMouseMod mod;
    uint32_t hostModifiers;
    std::string id;
    uint32_t offered;
  } cases[] = {
    {"plain press on the gain knob", kGainCtl, Left(), 0, "1", 0},
    {"Shift", kOutputCtl, shift, 0, "2", kHostModShift},
    {"Control and Alt", kHpfCtl, controlAlt, 0, "3", kHostModControl | kHostModAlt},
    {"right button", kLpfCtl, Right(), 0, "4", kHostModRightButton},
    {"the host's own modifiers are added", kMicCtl, Left(), kHostModControl, "7", kHostModControl},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    view.offers.clear();
    view.hostModifiers = c.hostModifiers;
    Click(c.ctl, c.mod);
    ASSERT_EQ(view.offers.size(), 1u);
    EXPECT_EQ(view.offers[0], std::make_pair(c.id, c.offered));
  }

  // Controls without a parameter are the editor's own business.
  view.offers.clear();
  Press(10, 10);
  Release(10, 10);
  Press(570, 328);
  Release(570, 328);
  EXPECT_TRUE(view.offers.empty());
}

TEST_F(CorvaleEditor, APressTheHostTakesNeverReachesTheControl)
{
  RecordingHostView view;
  view.accept = true;
  ui->SetHostViewContainer(&view);
  for (int ctl : {kMicCtl, kOversamplingCtl, kGainCtl, kOutputCtl})
  {
    const int param = Ctl(ctl)->GetParamIdx();
    const double before = Value(param);
    host.calls.clear();
    Click(ctl);
    if (ctl == kMicCtl || ctl == kOversamplingCtl)
      DoubleClick(ctl); // a switch's second press is a press too
    else
      DragBy(ctl, -100);
    EXPECT_EQ(Value(param), before) << "control " << ctl;
    EXPECT_TRUE(host.calls.empty()) << "control " << ctl;
    EXPECT_FALSE(Bubble().IsShown()) << "control " << ctl;
  }
}

// The second press of a double-click is offered to the host like any other: a host that claims
// a modified double-click (to reset a control or open its automation) gets it whole, with no
// prompt and no gesture; one that refuses leaves the editor's own double-click as it was.
TEST_F(CorvaleEditor, DoubleClicksAreOfferedToTheHostFirst)
{
  IMouseMod alt = Left();
  alt.A = true;
  IMouseMod controlShift = Left(true);
  controlShift.C = true;
  const struct
  {
    const char* what;
    int ctl;
    IMouseMod mod;
    bool accept;
    uint32_t offered;
    size_t menus;   // popup lists opened by the double-click
    int textPrompts;
  } cases[] = {
    {"gain, plain, refused", kGainCtl, Left(), false, 0, 1, 0},
    {"gain, plain, taken", kGainCtl, Left(), true, 0, 0, 0},
    {"gain, Alt, taken", kGainCtl, alt, true, kHostModAlt, 0, 0},
    {"gain, Control+Shift, refused", kGainCtl, controlShift, false, kHostModControl | kHostModShift, 1, 0},
    {"high-pass, Alt, taken", kHpfCtl, alt, true, kHostModAlt, 0, 0},
    {"low-pass, plain, refused", kLpfCtl, Left(), false, 0, 1, 0},
    {"output, plain, refused", kOutputCtl, Left(), false, 0, 0, 1},
    {"output, Control+Shift, taken", kOutputCtl, controlShift, true, kHostModControl | kHostModShift, 0, 0},
    {"output, right button, refused", kOutputCtl, Right(), false, kHostModRightButton, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    RecordingHostView view;
    view.accept = c.accept;
    ui->SetHostViewContainer(&view);
    window.menus.clear();
    window.textPrompts = 0;
    window.menuAnswer = -1; // the list is dismissed: nothing chosen
    window.textAccept = false;
    const auto& r = Ctl(c.ctl)->GetRECT();
    host.calls.clear();

    ui->OnMouseDblClick(Screen(r.MW()), Screen(r.MH()), c.mod);
    Release(r.MW(), r.MH(), c.mod);

    ASSERT_EQ(view.offers.size(), 1u);
    EXPECT_EQ(view.offers[0].second, c.offered);
    EXPECT_EQ(window.menus.size(), c.menus);
    EXPECT_EQ(window.textPrompts, c.textPrompts);
    EXPECT_TRUE(host.calls.empty()) << "a gesture for a press the host took or nobody answered";
    EXPECT_EQ(ui->GetMouseCapture(), nullptr);
    ui->SetHostViewContainer(nullptr);
  }
}

// A switch's double-click counts as two presses, and each is offered on its own: a host that
// takes them leaves the switch where it was, one that refuses sees it toggle twice.
TEST_F(CorvaleEditor, SwitchDoubleClicksAreTwoOfferedPresses)
{
  for (bool accept : {true, false})
  {
    SCOPED_TRACE(accept ? "taken" : "refused");
    RecordingHostView view;
    view.accept = accept;
    ui->SetHostViewContainer(&view);
    host.calls.clear();
    DoubleClick(kMicCtl);
    EXPECT_EQ(view.offers.size(), 2u);
    EXPECT_EQ(Value(corvale::kMicPre), 0.0);
    EXPECT_EQ(host.calls.empty(), accept);
    ui->SetHostViewContainer(nullptr);
  }
}

// The host may ask from any thread: the controls are marked by the editor's own tick.
TEST_F(CorvaleEditor, HighlightRequestsNeedAnOpenEditorAndShowAtItsTick)
{
  ui->Tick();
  EXPECT_EQ(plug.SetControlHighlightInfo("1", true, 2), AAX_SUCCESS);
  EXPECT_FALSE(Ctl(kGainCtl)->GetHighlighted()) << "nothing marked from the host's call";
  EXPECT_FALSE(ui->IsDirty());
  ui->Tick();
  for (int i = 0; i < ui->NControls(); ++i)
    EXPECT_EQ(Ctl(i)->GetHighlighted(), i == kGainCtl) << "control " << i;
  EXPECT_EQ(Ctl(kGainCtl)->GetHighlightColour(), 2);
  EXPECT_EQ(plug.SetControlHighlightInfo("1", false, 2), AAX_SUCCESS);
  ui->Tick();
  EXPECT_FALSE(Ctl(kGainCtl)->GetHighlighted());

  Close();
  EXPECT_EQ(plug.SetControlHighlightInfo("1", true, 2), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(plug.SetControlHighlightInfo("1", true, 2), -20001);
}

} // namespace
} // namespace editortest

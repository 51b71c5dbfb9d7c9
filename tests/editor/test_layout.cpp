// The editor as it opens: the controls with their places, parameters and settings, the frames
// the art shows for parameter values, and the window's size on screens of several densities.
#include "EditorHarness.h"

#include "editor/CorvaleEditor.h"

#include "platform/graphics/IBitmapControl.h"
#include "platform/graphics/Snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace editortest {
namespace {

enum class Kind
{
  Background,
  Switch,
  Knob,
};

// An editor comes only from AttachEditor: an instance without one says so by opening none.
TEST(CorvaleEditorAttach, AnInstanceWithoutAnAttachedEditorOpensNone)
{
  Corvale plug{iplug::InstanceInfo{}};
  EXPECT_EQ(plug.OpenEditor(), nullptr);
  EXPECT_FALSE(plug.EditorIsOpen());
  corvale::AttachEditor(plug);
  ASSERT_NE(plug.OpenEditor(), nullptr);
  EXPECT_EQ(plug.GetUI()->NControls(), 10) << "the background and the nine controls";
  plug.CloseEditor();
}

TEST_F(CorvaleEditor, OpensWithTheBackgroundAndNineControlsAtTheirPlaces)
{
  EXPECT_EQ(ui->Width(), 575);
  EXPECT_EQ(ui->Height(), 333);
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_EQ(ui->GetScreenScale(), 1.0f);
  EXPECT_EQ(ui->WindowWidth(), 575);
  EXPECT_EQ(ui->WindowHeight(), 333);
  EXPECT_EQ(ui->FPS(), 60);

  // Rectangles are the top-left corner plus one frame of the art.
  const struct
  {
    const char* what;
    Kind kind;
    int param;
    IRECT rect;
    bool bubble;
  } rows[] = {
    {"background", Kind::Background, kNoParameter, {0, 0, 575, 333}, false},
    {"preamp power", Kind::Switch, corvale::kPreampBypass, {478, 53, 511, 115}, false},
    {"filter power", Kind::Switch, corvale::kFilterBypass, {478, 219, 511, 281}, false},
    {"mic", Kind::Switch, corvale::kMicPre, {42, 53, 72, 113}, false},
    {"phase", Kind::Switch, corvale::kPhase, {275, 53, 305, 113}, false},
    {"gain", Kind::Knob, corvale::kGain, {120, 31, 225, 136}, true},
    {"output", Kind::Knob, corvale::kOutput, {343, 31, 448, 136}, true},
    {"high-pass", Kind::Knob, corvale::kHpf, {120, 198, 225, 303}, true},
    {"low-pass", Kind::Knob, corvale::kLpf, {343, 198, 448, 303}, true},
    {"oversampling", Kind::Switch, corvale::kOversampling, {187, 311, 383, 332}, true},
  };
  ASSERT_EQ(ui->NControls(), static_cast<int>(std::size(rows)));
  for (int i = 0; i < ui->NControls(); ++i)
  {
    const auto& row = rows[i];
    SCOPED_TRACE(row.what);
    IControl* c = Ctl(i);
    EXPECT_EQ(c->GetRECT(), row.rect) << c->GetRECT().L << ", " << c->GetRECT().T << ", " << c->GetRECT().R << ", "
                                      << c->GetRECT().B;
    EXPECT_EQ(c->GetParamIdx(), row.param);
    EXPECT_EQ(c->GetTag(), kNoTag);
    EXPECT_EQ(c->GetGroup(), "");
    EXPECT_EQ(static_cast<bool>(c->GetActionFunction()), row.bubble);
    switch (row.kind)
    {
      case Kind::Background:
        EXPECT_NE(dynamic_cast<IBitmapControl*>(c), nullptr);
        EXPECT_EQ(dynamic_cast<IBSwitchControl*>(c), nullptr);
        break;
      case Kind::Switch:
        EXPECT_NE(dynamic_cast<IBSwitchControl*>(c), nullptr);
        break;
      case Kind::Knob:
        if (auto* knob = dynamic_cast<IBKnobControl*>(c))
        {
          EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
          EXPECT_EQ(knob->GetGearing(), 4.0);
        }
        else
          ADD_FAILURE() << "not a knob";
        break;
    }
  }

  const ICornerResizerControl* resizer = ui->GetCornerResizer();
  ASSERT_NE(resizer, nullptr);
  EXPECT_EQ(resizer->GetRECT(), IRECT(555, 313, 575, 333));
  EXPECT_EQ(ui->GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(ui->GetLayoutOnResize());
  EXPECT_EQ(resizer->GetCurrentColor(), IColor(10, 0, 0, 0));

  const IBubbleControl* bubble = ui->GetBubbleControl();
  ASSERT_NE(bubble, nullptr);
  EXPECT_FALSE(bubble->IsShown());
  EXPECT_EQ(bubble->GetFillColor(), COLOR_WHITE);
  EXPECT_EQ(bubble->GetOutlineColor(), COLOR_BLACK);
  EXPECT_EQ(bubble->GetRoundness(), 5.0f);
  EXPECT_EQ(bubble->GetTextStyle().size, 14.0f);
  EXPECT_NE(ui->GetFonts().Find(bubble->GetTextStyle().font), nullptr) << "the bubble's font was not loaded";
  EXPECT_TRUE(ui->MouseOverEnabled());
}

TEST_F(CorvaleEditor, DefaultsShowTheirFrames)
{
  const struct
  {
    int ctl;
    int frame;
  } rows[] = {
    {kBackgroundCtl, 1}, {kPreampPowerCtl, 2}, {kFilterPowerCtl, 1}, {kMicCtl, 1},  {kPhaseCtl, 1},
    {kGainCtl, 5},       {kOutputCtl, 31},     {kHpfCtl, 1},         {kLpfCtl, 1}, {kOversamplingCtl, 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Frame(row.ctl), row.frame) << "control " << row.ctl;
}

TEST_F(CorvaleEditor, ValuesShowTheirFrames)
{
  const struct
  {
    int param;
    double value;
    int ctl;
    int frame;
  } rows[] = {
    // One output frame per 0.8 dB: the change from 31 to 32 lies at +0.4 dB.
    {corvale::kOutput, 0.4, kOutputCtl, 32},
    {corvale::kOutput, 0.39, kOutputCtl, 31},
    {corvale::kOutput, -0.4, kOutputCtl, 31},
    {corvale::kOutput, -24.0, kOutputCtl, 1},
    {corvale::kOutput, 24.0, kOutputCtl, 61},
    {corvale::kGain, 0, kGainCtl, 1},
    {corvale::kGain, 12, kGainCtl, 13},
    {corvale::kHpf, 4, kHpfCtl, 5},
    {corvale::kLpf, 2, kLpfCtl, 3},
    {corvale::kPreampBypass, 0, kPreampPowerCtl, 1},
    {corvale::kFilterBypass, 1, kFilterPowerCtl, 2},
    {corvale::kMicPre, 1, kMicCtl, 2},
    {corvale::kPhase, 1, kPhaseCtl, 2},
    {corvale::kOversampling, 1, kOversamplingCtl, 2},
  };
  for (const auto& row : rows)
  {
    HostSets(row.param, row.value);
    EXPECT_EQ(Frame(row.ctl), row.frame) << Display(row.param);
  }
}

// The window opens at the whole part of the screen factor, and the first tick without a held
// button adopts the factor itself.
TEST_F(CorvaleEditor, WindowSizeFollowsScreenFactorAndScale)
{
  const struct
  {
    double dpi;
    float scale;
    int openW, openH; // screen pixels before the first tick
    int tickW, tickH; // and after it
  } rows[] = {
    {96, 1.0f, 575, 333, 575, 333},   {144, 1.0f, 575, 333, 862, 499}, {192, 1.0f, 1150, 666, 1150, 666},
    {96, 2.0f, 1150, 666, 1150, 666}, {96, 0.5f, 287, 166, 287, 166},  {144, 2.0f, 1150, 666, 1725, 999},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.dpi << " dpi at scale " << row.scale);
    Close();
    Open(row.dpi);
    ui->Resize(575, 333, row.scale);
    EXPECT_EQ(ui->WindowWidth(), row.openW);
    EXPECT_EQ(ui->WindowHeight(), row.openH);
    ui->Tick();
    EXPECT_EQ(ui->WindowWidth(), row.tickW);
    EXPECT_EQ(ui->WindowHeight(), row.tickH);
    EXPECT_EQ(window.sizes.back(), std::make_pair(row.tickW, row.tickH));
    // The art is only stored at double size, so every factor draws from it.
    EXPECT_EQ(static_cast<IBitmapControl*>(Ctl(kGainCtl))->GetBitmap().GetScale(), 2);
    EXPECT_EQ(ui->Width(), 575) << "scaling never changes the layout";
  }
}

TEST_F(CorvaleEditor, ScreenFactorWaitsForTheButtonToBeReleased)
{
  Close();
  Open(144);
  Press(10, 10); // on the background
  ui->Tick();
  EXPECT_EQ(ui->WindowWidth(), 575) << "rescaled under a held button";
  Release(10, 10);
  ui->Tick();
  EXPECT_EQ(ui->WindowWidth(), 862);
  EXPECT_EQ(ui->WindowHeight(), 499);
  EXPECT_EQ(ui->GetScreenScale(), 1.5f);
}

// The largest difference of one colour channel between two surfaces of the same size; 256 for
// surfaces of different sizes.
int MaxChannelDifference(cairo_surface_t* a, cairo_surface_t* b)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
    return 256;
  int most = 0;
  for (int y = 0; y < h; ++y)
  {
    const unsigned char* pa = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
    const unsigned char* pb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int i = 0; i < 4 * w; ++i)
      most = std::max(most, std::abs(pa[i] - pb[i]));
  }
  return most;
}

// The window shows what the ticks drew, region by region. With the real art's soft edges and
// gradients, and the bubble coming and going over the panel, that must still be what a full
// drawing shows: exactly where the art is drawn at a whole multiple of its size. At other
// scales the filter steps through the art from the region's corner in fixed point, so a region
// samples it at slightly other places than the whole panel does and a channel may move by a
// level or two; a stale or twice-blended frame would show as far more.
TEST_F(CorvaleEditor, TicksDrawWhatAFullDrawingShows)
{
  const struct
  {
    double dpi;
    float scale;
    int tolerance;
  } cases[] = {{96, 1.0f, 0}, {96, 2.0f, 0}, {192, 1.0f, 0}, {144, 1.0f, 2}, {144, 1.3f, 2}, {96, 0.5f, 2}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi at scale " << c.scale);
    Close();
    Open(c.dpi);
    ui->Tick();
    ui->Resize(575, 333, c.scale);
    ui->Tick();
    DragBy(kGainCtl, -40);
    ui->Tick();
    Click(kOversamplingCtl);
    Wheel(kOutputCtl, 3.0f);
    HostSets(corvale::kHpf, 2);
    plug.SetControlHighlightInfo("4", true, 1);
    ui->Tick();
    cairo_surface_t* full = RenderPanel(*ui);
    EXPECT_LE(MaxChannelDifference(ui->GetDrawTarget(), full), c.tolerance) << "with the bubble";
    cairo_surface_destroy(full);

    for (int i = 0; i < 100 && Bubble().IsShown(); ++i)
      ui->Tick();
    ASSERT_FALSE(Bubble().IsShown());
    full = RenderPanel(*ui);
    EXPECT_LE(MaxChannelDifference(ui->GetDrawTarget(), full), c.tolerance) << "after the bubble went";
    cairo_surface_destroy(full);
    plug.SetControlHighlightInfo("4", false, 1);
  }
}

} // namespace
} // namespace editortest

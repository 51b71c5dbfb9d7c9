// What a tick draws: only what is marked, with the same pixels a full redraw gives; changes
// from the host side; the host's highlight; the bubble; the PNG snapshot.
#include "GraphicsTestSupport.h"

#include "platform/graphics/Snapshot.h"

#include <filesystem>

namespace gfxtest {
namespace {

// Reads each panel control's draw counter, from kMicCtl up to kNumPanelControls, into one vector
// in control order, so a test can compare them all with one list literal.
std::vector<int> DrawCounts(IGraphics* ui)
{
  std::vector<int> counts;
  for (int i = kMicCtl; i < kNumPanelControls; ++i)
  {
    IControl* c = ui->GetControl(i);
    // Anything in the range that is not a CountedKnob is read as a CountedSwitch, so every control
    // here must be one of those two types.
    if (auto* knob = dynamic_cast<CountedKnob*>(c))
      counts.push_back(knob->draws);
    else
      counts.push_back(static_cast<CountedSwitch*>(c)->draws);
  }
  return counts;
}

TEST_F(EditorTest, TickDrawsOnlyWhatIsMarked)
{
  // The first tick draws every control once. A second tick with nothing marked returns false and
  // draws nothing.
  EXPECT_TRUE(ui->Tick());
  EXPECT_EQ(DrawCounts(ui), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_FALSE(ui->Tick()) << "nothing marked, nothing drawn";
  EXPECT_EQ(DrawCounts(ui), (std::vector<int>{1, 1, 1, 1, 1}));

  // A click marks only the clicked control, so only the first count moves, from 1 to 2.
  Click(Ctl(kMicCtl));
  EXPECT_TRUE(ui->Tick());
  EXPECT_EQ(DrawCounts(ui), (std::vector<int>{2, 1, 1, 1, 1}));

  // A resize marks every control: the mic's count goes to 3, and each other control's goes from 1
  // to 2.
  ui->Resize(575, 333, 1.5f);
  ui->Tick();
  EXPECT_EQ(DrawCounts(ui), (std::vector<int>{3, 2, 2, 2, 2})) << "everything after a resize";
}

// Redrawing a control over its earlier frame would let the soft rims build up; the region
// must be cleared and everything beneath drawn again.
TEST_F(EditorTest, PartialRedrawGivesTheSamePixelsAsAFullOne)
{
  // 96 dpi gives a screen factor of 1 and 144 dpi gives 1.5, so the partly redrawn regions are
  // checked on whole and on fractional pixel edges.
  for (double dpi : {96.0, 144.0})
  {
    ui->SetWindowDPI(dpi);
    ui->Resize(575, 333, 1.3f);
    ui->Tick();
    // The click, wheel, drag and host highlight each mark a different control, so the second tick
    // repaints several separate regions before the comparison with a full render.
    Click(Ctl(kMicCtl));
    Wheel(Ctl(kGainCtl), 1);
    DragBy(Ctl(kOutputCtl), -33);
    ui->SetHostHighlight(kHpf, true, 2);
    ui->Tick();
    cairo_surface_t* full = RenderPanel(*ui);
    EXPECT_TRUE(SamePixels(ui->GetDrawTarget(), full)) << dpi << " dpi";
    cairo_surface_destroy(full);
  }
}

TEST_F(EditorTest, HostChangeMovesControlsWithoutReportingBack)
{
  ui->Tick();
  plug.gestures.clear();
  // Host changes are only queued here; the next Tick applies them and returns true because they
  // marked controls.
  plug.EnqueueParamChangeForEditor(kGain, 8.0 / 12.0);
  plug.EnqueueParamChangeForEditor(kOversampling, 1.0);
  EXPECT_TRUE(ui->Tick());
  EXPECT_DOUBLE_EQ(Ctl(kGainCtl)->GetValue(), 8.0 / 12.0);
  EXPECT_EQ(FrameShown(Ctl(kGainCtl)), 9);
  EXPECT_EQ(FrameShown(Ctl(kOversamplingCtl)), 2);
  // A change from the host must not come back to the plug-in as an action or a gesture, and must
  // not open the value bubble.
  EXPECT_EQ(plug.actionCalls, 0);
  EXPECT_TRUE(plug.gestures.empty());
  EXPECT_FALSE(ui->GetBubbleControl()->IsShown());

  // The same value again marks nothing.
  plug.EnqueueParamChangeForEditor(kGain, 8.0 / 12.0);
  EXPECT_FALSE(ui->Tick());
}

TEST_F(EditorTest, HostChangeSkipsTheControlTheMouseHolds)
{
  IControl* gain = Ctl(kGainCtl);
  // While the mouse holds the gain knob, a host value for it is not applied, so the knob keeps
  // 4/12. The HPF control is not held and still takes its new value.
  Press(gain->GetRECT().MW(), gain->GetRECT().MH());
  plug.EnqueueParamChangeForEditor(kGain, 1.0);
  plug.EnqueueParamChangeForEditor(kHpf, 1.0);
  ui->Tick();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 4.0 / 12.0);
  EXPECT_DOUBLE_EQ(Ctl(kHpfCtl)->GetValue(), 1.0);
  Release(gain->GetRECT().MW(), gain->GetRECT().MH());

  // After the release, a freshly queued value is applied.
  plug.EnqueueParamChangeForEditor(kGain, 1.0);
  ui->Tick();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 1.0);
}

TEST_F(EditorTest, HostHighlightMarksEveryControlOfTheParameter)
{
  ui->Tick();
  const IRECT r = Ctl(kGainCtl)->GetRECT();
  cairo_surface_t* target = ui->GetDrawTarget();
  // Samples a pixel just inside the knob's left edge at its vertical middle. The highlight must
  // change it, and clearing the highlight must restore it exactly.
  const uint32_t before = PixelAt(target, static_cast<int>(r.L) + 1, static_cast<int>(r.MH()));

  // Only controls bound to kGain take the highlight; the output control stays unhighlighted.
  ui->SetHostHighlight(kGain, true, 0);
  EXPECT_TRUE(Ctl(kGainCtl)->GetHighlighted());
  EXPECT_FALSE(Ctl(kOutputCtl)->GetHighlighted());
  EXPECT_TRUE(ui->Tick());
  EXPECT_NE(PixelAt(target, static_cast<int>(r.L) + 1, static_cast<int>(r.MH())), before);

  ui->SetHostHighlight(kGain, false, 0);
  ui->Tick();
  EXPECT_EQ(PixelAt(target, static_cast<int>(r.L) + 1, static_cast<int>(r.MH())), before);
}

// Counts light pixels (the bubble's fill) inside a rectangle of the panel.
int LightPixels(IGraphics* ui, const IRECT& r)
{
  // The rectangle is in panel units; multiplying by the total scale turns it into pixel
  // coordinates of the draw target.
  const float s = ui->GetTotalScale();
  int n = 0;
  // A pixel counts as light when the lowest byte of its value exceeds 200. The bubble's white fill
  // passes and its black outline does not.
  for (int y = static_cast<int>(r.T * s); y < static_cast<int>(r.B * s); ++y)
    for (int x = static_cast<int>(r.L * s); x < static_cast<int>(r.R * s); ++x)
      if ((PixelAt(ui->GetDrawTarget(), x, y) & 0xFFu) > 200)
        ++n;
  return n;
}

TEST_F(EditorTest, BubbleAppearsAboveTheControlAndGoesAfterRelease)
{
  IBubbleControl* bubble = ui->GetBubbleControl();
  IControl* over = Ctl(kOversamplingCtl);
  // A strip 40 units tall directly above the oversampling control, where the bubble is expected.
  // Before any press it holds no light pixel.
  const IRECT above(over->GetRECT().L, over->GetRECT().T - 40, over->GetRECT().R, over->GetRECT().T);
  ui->Tick();
  EXPECT_EQ(LightPixels(ui, above), 0);

  Press(over->GetRECT().MW(), over->GetRECT().MH());
  // A hundred ticks stand for a long press: the bubble must not hide while the button is still
  // down.
  for (int i = 0; i < 100; ++i)
    ui->Tick();
  ASSERT_TRUE(bubble->IsShown()) << "stays while the press lasts";
  EXPECT_GT(LightPixels(ui, above), 200);
  EXPECT_LE(bubble->GetRECT().B, over->GetRECT().T);
  EXPECT_NEAR(bubble->GetRECT().MW(), over->GetRECT().MW(), 0.5);

  Release(over->GetRECT().MW(), over->GetRECT().MH());
  // One second's worth of ticks, FPS of them, must be enough for the bubble to hide and for the
  // region it covered to be repainted.
  for (int i = 0; i < ui->FPS(); ++i)
    ui->Tick();
  EXPECT_FALSE(bubble->IsShown());
  EXPECT_EQ(LightPixels(ui, above), 0) << "the place it left is redrawn";
}

TEST_F(EditorTest, BubbleUsesTheDefaultStyle)
{
  IBubbleControl* bubble = ui->GetBubbleControl();
  EXPECT_EQ(bubble->GetTextStyle().size, 14.0f);
  EXPECT_EQ(bubble->GetTextStyle().font, "Roboto-Regular");
  EXPECT_EQ(bubble->GetFillColor(), IColor(255, 255, 255, 255));
  EXPECT_EQ(bubble->GetOutlineColor(), IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble->GetRoundness(), 5.0f);
}

TEST_F(EditorTest, SnapshotWritesThePanelAtTheWindowSize)
{
  ui->Resize(575, 333, 2.0f);
  // Putting the run's random seed in the file name keeps runs with different seeds from writing
  // the same file in the art folder.
  const std::string path =
    (std::filesystem::path(TestArt::Get().dir) / ("snapshot_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png")).string();
  // At draw scale 2 the PNG holds the panel at 575×2 by 333×2, which is 1150 by 666 pixels.
  ASSERT_TRUE(WritePanelPNG(*ui, path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 1150);
  EXPECT_EQ(cairo_image_surface_get_height(png), 666);
  // Gain knob centre at draw scale 2: frame 5's colour.
  EXPECT_EQ(PixelAt(png, static_cast<int>(172.5 * 2), static_cast<int>(83.5 * 2)), FrameColour(5));
  cairo_surface_destroy(png);
  // Writing into a folder that does not exist must return false.
  EXPECT_FALSE(WritePanelPNG(*ui, TestArt::Get().dir + "/no/such/folder/x.png"));
}

} // namespace
} // namespace gfxtest

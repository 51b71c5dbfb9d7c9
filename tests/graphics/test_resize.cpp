// Resize and its limits, window sizes in screen pixels, the screen factor, and the corner
// resizer's drag, double-click, cursor and colours.
#include "GraphicsTestSupport.h"

namespace gfxtest {
namespace {

TEST_F(EditorTest, ResizeHoldsSizeAndScaleWithinTheirLimits)
{
  const struct
  {
    int w, h;
    float scale;
    int expectW, expectH;
    float expectScale;
  } cases[] = {
    {100, 100, 0.1f, 287, 166, 0.5f},   {5000, 5000, 9.0f, 1150, 666, 2.0f}, {575, 333, 1.5f, 575, 333, 1.5f},
    {600, 200, 0.75f, 600, 200, 0.75f}, {0, 0, 0.0f, 287, 166, 0.5f},
  };
  // The scale is held to 0.5..2 and the size to the panel at that scale. A scale of 0.1 becomes
  // 0.5, with 575×0.5 and 333×0.5 truncated to 287 by 166. A scale of 9 becomes 2, giving 1150 by
  // 666. A zero request falls to the minimum. 600 by 200 at 0.75 is inside the limits and is kept.
  for (const auto& c : cases)
  {
    ui->Resize(c.w, c.h, c.scale);
    EXPECT_EQ(ui->Width(), c.expectW);
    EXPECT_EQ(ui->Height(), c.expectH);
    EXPECT_EQ(ui->GetDrawScale(), c.expectScale);
  }
}

TEST_F(EditorTest, ResizeToTheSameSizeAsksForNothing)
{
  // Only a request that changes the settled size reaches the window. The repeated 575 by 333 asks
  // for nothing, 9999 held at 1150 asks once, and its repeat asks for nothing.
  ui->Resize(575, 333, 1.25f);
  const size_t requests = window.sizes.size();
  ui->Tick();
  ui->Resize(575, 333, 1.25f);
  ui->Resize(9999, 333, 1.25f); // held at 1150
  ui->Resize(9999, 333, 1.25f);
  EXPECT_EQ(window.sizes.size(), requests + 1);
}

TEST_F(EditorTest, WindowSizeIsFactorTimesScaledSizeTruncatedTwice)
{
  RecordingHostView host;
  ui->SetHostViewContainer(&host);
  const struct
  {
    double dpi;
    float scale;
    int w, h;
  } cases[] = {
    {96, 2.0f, 1150, 666}, {192, 1.0f, 1150, 666}, {144, 1.0f, 862, 499},
    {144, 1.5f, 1293, 748}, {96, 0.5f, 287, 166}, {0, 1.0f, 575, 333},
  };
  // The window size is the panel size times the draw scale, truncated, then times the screen
  // factor, truncated again. At 144 dpi and scale 1.5, 575 becomes 862 and then 1293, and 333
  // becomes 499 and then 748. A dpi of 0 gives the unscaled size.
  for (const auto& c : cases)
  {
    ui->SetWindowDPI(c.dpi);
    ui->Resize(575, 333, c.scale);
    ui->Tick();
    EXPECT_EQ(ui->WindowWidth(), c.w) << c.dpi << " dpi at " << c.scale;
    EXPECT_EQ(ui->WindowHeight(), c.h) << c.dpi << " dpi at " << c.scale;
    ASSERT_FALSE(window.sizes.empty());
    // The same size must reach the window, the host's view and the draw target.
    EXPECT_EQ(window.sizes.back(), std::make_pair(c.w, c.h));
    ASSERT_FALSE(host.viewSizes.empty());
    EXPECT_EQ(host.viewSizes.back(), std::make_pair(c.w, c.h));
    EXPECT_EQ(cairo_image_surface_get_width(ui->GetDrawTarget()), c.w);
  }
}

TEST_F(EditorTest, ScreenFactorOpensTruncatedAndIsAdoptedAtATickWithoutAHeldButton)
{
  // Opening at 144 dpi starts with a screen factor of 1, so the window opens at 575 by 333. The
  // factor 1.5 is adopted only at a tick with no button held, giving 862 by 499. At 192 dpi the
  // factor is 2 from the start.
  Close();
  Open(144);
  EXPECT_EQ(ui->GetScreenScale(), 1.0f);
  EXPECT_EQ(ui->WindowWidth(), 575);
  EXPECT_EQ(ui->WindowHeight(), 333);

  Press(300, 300);
  ui->Tick();
  EXPECT_EQ(ui->GetScreenScale(), 1.0f) << "not while a button is held";
  Release(300, 300);
  ui->Tick();
  EXPECT_EQ(ui->GetScreenScale(), 1.5f);
  EXPECT_EQ(ui->WindowWidth(), 862);
  EXPECT_EQ(ui->WindowHeight(), 499);
  EXPECT_EQ(static_cast<IBKnobControl*>(Ctl(kGainCtl))->GetBitmap().GetScale(), 2);

  Close();
  Open(192);
  EXPECT_EQ(ui->GetScreenScale(), 2.0f);
  EXPECT_EQ(ui->WindowWidth(), 1150);
}

TEST_F(EditorTest, ResizerSitsInTheCornerAtItsScreenSize)
{
  const struct
  {
    float scale;
    IRECT rect;
  } cases[] = {{1.0f, IRECT(555, 313, 575, 333)}, {2.0f, IRECT(565, 323, 575, 333)}, {0.5f, IRECT(535, 293, 575, 333)}};
  for (const auto& c : cases)
  {
    ui->Resize(575, 333, c.scale);
    EXPECT_EQ(ui->GetCornerResizer()->GetRECT(), c.rect) << c.scale;
  }
  // The resizer follows the panel's new corner after a size change.
  ui->Resize(700, 400, 1.0f);
  EXPECT_EQ(ui->GetCornerResizer()->GetRECT(), IRECT(680, 380, 700, 400));
}

TEST_F(EditorTest, ResizerDragScalesWithThePointersDistanceFromTheCorner)
{
  // Pressing at 565,323, inside the resizer at scale 1, starts a resize instead of a control
  // gesture.
  ui->OnMouseDown(565, 323, Left());
  EXPECT_TRUE(ui->IsResizing());
  const struct
  {
    float x, y, scale;
  } moves[] = {
    {1130, 646, 2.0f}, {1400, 900, 2.0f}, {100, 100, 0.5f}, {847.5f, 1000, 1.5f}, {1130, 484.5f, 1.5f},
  };
  for (const auto& m : moves)
  {
    // The cases take the scale as the smaller of the pointer's x and y over the press point's,
    // held within 0.5..2. For example, 1130/565 and 646/323 both give 2, while 847.5/565 gives
    // 1.5, which is below 1000/323 and so wins.
    ui->OnMouseDrag(m.x, m.y, 0, 0, Left());
    EXPECT_FLOAT_EQ(ui->GetDrawScale(), m.scale) << m.x << "," << m.y;
  }
  ui->OnMouseUp(1130, 484.5f, Left());
  EXPECT_FALSE(ui->IsResizing());
  // Ending at scale 1.5 leaves the window 575×1.5 = 862.5, truncated to 862 wide. The resize sends
  // no parameter gestures.
  EXPECT_EQ(ui->WindowWidth(), 862);
  EXPECT_TRUE(plug.gestures.empty());
}

TEST_F(EditorTest, ResizerDoubleClickReturnsToTheFirstSize)
{
  ui->Resize(800, 500, 1.7f);
  const IRECT r = ui->GetCornerResizer()->GetRECT();
  // A double-click restores 575 by 333 at scale 1, and the resizer moves with the corner.
  DoubleClick(ui->GetCornerResizer());
  EXPECT_EQ(ui->Width(), 575);
  EXPECT_EQ(ui->Height(), 333);
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_NE(ui->GetCornerResizer()->GetRECT(), r);
}

TEST_F(EditorTest, ResizerShowsItsStateInCursorAndColour)
{
  ICornerResizerControl* resizer = ui->GetCornerResizer();
  cairo_surface_t* target = ui->GetDrawTarget();
  ui->Tick();
  const uint32_t background = PixelAt(target, 300, 250);
  // At rest the resizer is black at alpha 10 and still shows over the corner pixel. Hovering makes
  // it opaque and sets the diagonal size cursor on both the graphics and the window.
  EXPECT_EQ(resizer->GetCurrentColor(), IColor(10, 0, 0, 0));
  EXPECT_NE(PixelAt(target, 573, 331), background) << "the faint triangle";

  ui->OnMouseOver(570, 330, IMouseMod());
  EXPECT_EQ(ui->GetMouseCursor(), ECursor::SizeNWSE);
  EXPECT_EQ(window.cursor, ECursor::SizeNWSE);
  EXPECT_EQ(resizer->GetCurrentColor(), IColor(255, 0, 0, 0));
  ui->Tick();
  // When hovered, the corner pixel is opaque black while a point above the diagonal keeps the
  // background, so the triangle lies below the diagonal.
  EXPECT_EQ(PixelAt(target, 573, 331), 0xFF000000u);
  EXPECT_EQ(PixelAt(target, 557, 315), background) << "above the diagonal";

  // Leaving restores the arrow and the faint colour. Pressing on the resizer makes it opaque just
  // as hovering does.
  ui->OnMouseOver(300, 250, IMouseMod());
  EXPECT_EQ(ui->GetMouseCursor(), ECursor::Arrow);
  EXPECT_EQ(window.cursor, ECursor::Arrow);
  EXPECT_EQ(resizer->GetCurrentColor(), IColor(10, 0, 0, 0));

  ui->OnMouseDown(570, 330, Left());
  EXPECT_EQ(resizer->GetCurrentColor(), IColor(255, 0, 0, 0));
  ui->OnMouseUp(570, 330, Left());
}

} // namespace
} // namespace gfxtest

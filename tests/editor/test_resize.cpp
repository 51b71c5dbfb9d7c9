// The editor's size: the corner handle, closing and reopening, and the size carried in the
// state chunk through the binding.
#include "EditorHarness.h"

#include "editor/CorvaleEditor.h"
#include "platform/graphics/IBitmapControl.h"

#include <cstring>

namespace editortest {
namespace {

// The handle's middle in screen pixels at the present scale.
std::pair<float, float> HandleOnScreen(const IGraphics& ui)
{
  const IRECT& r = ui.GetCornerResizer()->GetRECT();
  return {r.MW() * ui.GetTotalScale(), r.MH() * ui.GetTotalScale()};
}

TEST_F(CorvaleEditor, HandleScalesWithThePointersDistanceFromTheCorner)
{
  const auto [x0, y0] = HandleOnScreen(*ui);
  // Positions as multiples of the press position, all in one drag: the scale is the smaller
  // of the two ratios, held within 0.5 .. 2.0.
  const struct
  {
    float fx, fy;
    float scale;
  } moves[] = {
    {2.0f, 2.0f, 2.0f}, {3.0f, 3.0f, 2.0f}, {1.5f, 1.8f, 1.5f}, {1.8f, 1.25f, 1.25f},
    {0.2f, 0.2f, 0.5f}, {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f},
  };
  ui->OnMouseDown(x0, y0, Left());
  EXPECT_TRUE(ui->IsResizing());
  for (const auto& m : moves)
  {
    ui->OnMouseDrag(x0 * m.fx, y0 * m.fy, 0.0f, 0.0f, Left());
    EXPECT_FLOAT_EQ(ui->GetDrawScale(), m.scale) << m.fx << " x " << m.fy;
  }
  ui->OnMouseUp(x0 * 2.0f, y0 * 2.0f, Left());
  EXPECT_FALSE(ui->IsResizing());

  EXPECT_EQ(ui->Width(), 575);
  EXPECT_EQ(ui->Height(), 333);
  EXPECT_EQ(ui->WindowWidth(), 1150);
  EXPECT_EQ(ui->WindowHeight(), 666);
  EXPECT_EQ(window.sizes.back(), std::make_pair(1150, 666));
  EXPECT_EQ(ui->GetCornerResizer()->GetRECT(), IRECT(565, 323, 575, 333)) << "keeps its size on screen";
  EXPECT_TRUE(host.calls.empty()) << "resizing is no parameter change";

  // Double-clicking the handle goes back to the first size.
  const auto [x1, y1] = HandleOnScreen(*ui);
  ui->OnMouseDblClick(x1, y1, Left());
  ui->OnMouseUp(x1, y1, Left());
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_EQ(ui->WindowWidth(), 575);
  EXPECT_EQ(ui->WindowHeight(), 333);
  EXPECT_EQ(ui->GetCornerResizer()->GetRECT(), IRECT(555, 313, 575, 333));
}

// At any scale the controls are where the pointer is: the same panel position hits the same
// control, and a drag covers the same range in panel pixels.
TEST_F(CorvaleEditor, ScaledPanelTakesTheMouseInPanelPixels)
{
  for (double dpi : {96.0, 144.0})
    for (float scale : {0.5f, 1.5f, 2.0f})
    {
      SCOPED_TRACE(testing::Message() << dpi << " dpi at scale " << scale);
      Close();
      Open(dpi);
      ui->Tick();
      ui->Resize(575, 333, scale);
      HostSets(corvale::kGain, 4);
      HostSets(corvale::kMicPre, 0);
      DragBy(kGainCtl, -18);
      EXPECT_EQ(Display(corvale::kGain), "5dB");
      Click(kMicCtl);
      EXPECT_EQ(Value(corvale::kMicPre), 1);
    }
}

TEST_F(CorvaleEditor, ReopensAtTheScaleItClosedAt)
{
  ui->Resize(575, 333, 1.5f);
  Close();
  EXPECT_EQ(plug.GetRememberedScale(), 1.5f);
  Open();
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(ui->WindowWidth(), 862);
  EXPECT_EQ(ui->WindowHeight(), 499);
  EXPECT_EQ(ui->NControls(), kNumCtls) << "laid out anew";
  EXPECT_EQ(Frame(kGainCtl), 5);
}

TEST_F(CorvaleEditor, StateChunkCarriesTheEditorScale)
{
  // Saved from an open editor at 2.0, restored into a new instance that has never shown one.
  ui->Resize(575, 333, 2.0f);
  HostSets(corvale::kGain, 9);
  AAX_CChunkRecord saved;
  ASSERT_EQ(plug.GetChunk(plug.GetUniqueID(), saved), AAX_SUCCESS);
  saved.SetChunkID(plug.GetUniqueID());
  float savedScale = 0.0f;
  std::memcpy(&savedScale, saved.Data() + 8, 4);
  EXPECT_EQ(savedScale, 2.0f);

  Corvale restored{iplug::InstanceInfo{}};
  TestHost otherHost;
  otherHost.Attach(restored);
  restored.EffectInit();
  corvale::AttachEditor(restored);
  ASSERT_EQ(restored.SetChunk(restored.GetUniqueID(), saved), AAX_SUCCESS);
  IGraphics* other = restored.OpenEditor();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetDrawScale(), 2.0f);
  EXPECT_EQ(other->WindowWidth(), 1150);
  EXPECT_EQ(other->WindowHeight(), 666);
  EXPECT_EQ(static_cast<IBitmapControl*>(other->GetControl(kGainCtl))->GetFrame(), 10);
  restored.CloseEditor();

  // The same instance, in every state of its editor.
  const struct
  {
    const char* what;
    bool openWhileRestoring;
    float scaleBefore;
    int32_t width, height;
    float stored;
    float expected;
  } cases[] = {
    {"closed, restored at 2.0", false, 1.0f, 575, 333, 2.0f, 2.0f},
    {"closed, a scale beyond the limit", false, 1.0f, 575, 333, 3.0f, 2.0f},
    {"closed, no size stored: the first size", false, 1.5f, 0, 0, 0.0f, 1.0f},
    {"open, restored at 0.5", true, 1.0f, 575, 333, 0.5f, 0.5f},
    {"open, no size stored: left as it is", true, 1.5f, 0, 0, 0.0f, 1.5f},
    {"open, no scale stored: left as it is", true, 1.5f, 575, 333, 0.0f, 1.5f},
    // Sizes the panel would not fill (the window was width x height times the scale, the panel
    // drawn in part of it): the panel's size at the stored scale, held within its limits.
    {"closed, a window's size at scale 1", false, 1.5f, 1150, 666, 1.0f, 1.0f},
    {"closed, 5000 x 20 at scale 7", false, 1.0f, 5000, 20, 7.0f, 2.0f},
    {"open, 862 x 499 at 1.5", true, 1.0f, 862, 499, 1.5f, 1.5f},
    {"open, 287 x 166 at 0.5", true, 1.0f, 287, 166, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ui->Resize(575, 333, c.scaleBefore);
    if (!c.openWhileRestoring)
      Close();
    ASSERT_EQ(plug.SetChunk(plug.GetUniqueID(), ChunkWithEditor(plug, c.width, c.height, c.stored)), AAX_SUCCESS);
    if (!c.openWhileRestoring)
      Open();
    ui->Tick(); // an open editor takes a restored size at its tick
    EXPECT_EQ(ui->GetDrawScale(), c.expected);
    EXPECT_EQ(ui->Width(), 575);
    EXPECT_EQ(ui->Height(), 333);
  }
}

} // namespace
} // namespace editortest

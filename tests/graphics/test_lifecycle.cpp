// Opening and closing the editor through the delegate: hooks, remembered size and scale.
#include "GraphicsTestSupport.h"

#include "platform/IByteChunk.h"

namespace gfxtest {
namespace {

TEST_F(EditorTest, OpensAtItsOwnSizeOnAStandardScreen)
{
  EXPECT_TRUE(plug.EditorIsOpen());
  EXPECT_EQ(plug.GetUI(), ui);
  EXPECT_EQ(ui->Width(), 575);
  EXPECT_EQ(ui->Height(), 333);
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_EQ(ui->GetScreenScale(), 1.0f);
  EXPECT_EQ(ui->FPS(), 60);
  EXPECT_EQ(ui->GetMinScale(), 0.5f);
  EXPECT_EQ(ui->GetMaxScale(), 2.0f);
}

TEST_F(EditorTest, CloseAndReopenKeepsSizeAndScale)
{
  ui->Resize(575, 333, 1.5f);
  Close();
  EXPECT_FALSE(plug.EditorIsOpen());
  EXPECT_EQ(plug.GetUI(), nullptr);
  EXPECT_EQ(plug.GetRememberedScale(), 1.5f);

  Open();
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  // 575 times 1.5 is 862.5, reported as 862.
  EXPECT_EQ(ui->WindowWidth(), 862);
  EXPECT_EQ(ui->NControls(), kNumPanelControls) << "laid out anew";
}

TEST_F(EditorTest, StateRestoredWhileClosedOpensAtItsScale)
{
  Close();
  // The chunk holds width, height and scale in that order, and is read from position 0.
  iplug::IByteChunk chunk;
  const int32_t w = 575, h = 333;
  const float scale = 2.0f;
  chunk.Put(&w);
  chunk.Put(&h);
  chunk.Put(&scale);
  plug.UnserializeEditorState(chunk, 0);
  Open();
  EXPECT_EQ(ui->GetDrawScale(), 2.0f);
  // The 575 x 333 panel times the restored scale 2.
  EXPECT_EQ(ui->WindowWidth(), 1150);
  EXPECT_EQ(ui->WindowHeight(), 666);
}

TEST_F(EditorTest, LayoutRunsOncePerContext)
{
  // Opening again without closing keeps the context, its controls and its size.
  Close(); // something to remember: 575 x 333 at 1.0
  // Reopening after a close builds a fresh context; the OpenEditor call below, made while it is
  // open, must hand back that same one untouched.
  Open();
  IControl* first = Ctl(kGainCtl);
  ui->Resize(575, 333, 1.25f);
  EXPECT_EQ(plug.OpenEditor(), ui);
  EXPECT_EQ(ui->GetDrawScale(), 1.25f);
  EXPECT_EQ(ui->NControls(), kNumPanelControls);
  EXPECT_EQ(Ctl(kGainCtl), first);
}

TEST_F(EditorTest, ReopenedControlsReadTheParameters)
{
  Close();
  plug.GetParam(kGain)->Set(9);
  Open();
  // 9 of 12 is frame 10, so the new controls read the value set while no editor existed.
  EXPECT_EQ(FrameShown(Ctl(kGainCtl)), 10);
}

} // namespace
} // namespace gfxtest

// A state restore against the open editor: hosts restore on threads of their own, so the restore
// leaves its values and size for the editor, which takes them at its next tick, after any host
// change that waited for it; whatever happens meanwhile, the controls end on the parameters.
#include "ControlsShowParameters.h"
#include "EditorHarness.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace editortest {
namespace {

// The chunk of the plug-in's present state with some values replaced (plain values) and the
// given editor part.
AAX_CChunkRecord ChunkWith(const Corvale& plug, const std::vector<std::pair<int, double>>& values,
                           iplug::EditorSize editor = iplug::EditorSize{})
{
  AAX_CChunkRecord record = ChunkWithEditor(plug, editor.width, editor.height, editor.scale);
  for (const auto& [paramIdx, value] : values)
    std::memcpy(record.Data() + 12 + 8 * paramIdx, &value, 8);
  return record;
}

// The host changes a parameter and the editor has not ticked since.
void HostChangeWaiting(Corvale& plug, int paramIdx, double value)
{
  const iplug::IParam& param = *plug.GetParam(paramIdx);
  ASSERT_EQ(plug.UpdateParameterNormalizedValue(plug.GetParamHostID(paramIdx), param.ToNormalized(value)), AAX_SUCCESS);
}

void ExpectControlsShowParameters(const IGraphics& ui, const Corvale& plug)
{
  EXPECT_EQ(testsupport::ControlsOffTheirParameters(ui, plug), std::vector<std::string>());
}

TEST_F(CorvaleEditor, RestoreReachesTheOpenEditorAtItsTickOnly)
{
  ui->Tick();
  window.sizes.clear();
  const AAX_CChunkRecord chunk =
    ChunkWith(plug, {{corvale::kGain, 9}, {corvale::kOversampling, 1}}, iplug::EditorSize{575, 333, 1.5f});
  ASSERT_EQ(plug.SetChunk(plug.GetUniqueID(), chunk), AAX_SUCCESS);

  // Nothing of the editor was touched from the restoring call...
  EXPECT_EQ(ui->GetDrawScale(), 1.0f);
  EXPECT_TRUE(window.sizes.empty());
  EXPECT_EQ(Frame(kGainCtl), 5);
  EXPECT_EQ(Frame(kOversamplingCtl), 1);
  EXPECT_FALSE(ui->IsDirty());
  // ...while the state already records what was restored.
  AAX_CChunkRecord again;
  ASSERT_EQ(plug.GetChunk(plug.GetUniqueID(), again), AAX_SUCCESS);
  EXPECT_EQ(std::memcmp(again.Data(), chunk.Data(), 84), 0);

  ui->Tick();
  EXPECT_EQ(ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(window.sizes, (std::vector<std::pair<int, int>>{{862, 499}}));
  EXPECT_EQ(Frame(kGainCtl), 10);
  EXPECT_EQ(Frame(kOversamplingCtl), 2);
  ExpectControlsShowParameters(*ui, plug);
}

// Host changes still waiting for the editor are older than the restore that follows them.
TEST_F(CorvaleEditor, RestoredValuesWinOverHostChangesQueuedBeforeThem)
{
  host.Attach(plug, false); // a host that takes the restored values without echoing them
  ui->Tick();
  HostChangeWaiting(plug, corvale::kGain, 2);
  HostChangeWaiting(plug, corvale::kOversampling, 0);
  ASSERT_EQ(plug.SetChunk(plug.GetUniqueID(), ChunkWith(plug, {{corvale::kGain, 10}, {corvale::kOversampling, 1}})),
            AAX_SUCCESS);
  ui->Tick();
  EXPECT_EQ(Frame(kGainCtl), 11);
  EXPECT_EQ(Frame(kOversamplingCtl), 2);
  ExpectControlsShowParameters(*ui, plug);
}

// A session loaded with the editor closed, the editor opened afterwards.
TEST_F(CorvaleEditor, EditorOpenedAfterARestoreShowsTheRestoredValues)
{
  host.Attach(plug, false);
  Close();
  HostChangeWaiting(plug, corvale::kGain, 2);
  HostChangeWaiting(plug, corvale::kOversampling, 0);
  ASSERT_EQ(plug.SetChunk(plug.GetUniqueID(), ChunkWith(plug, {{corvale::kGain, 10}, {corvale::kOversampling, 1}})),
            AAX_SUCCESS);
  Open();
  ui->Tick();
  EXPECT_EQ(Frame(kGainCtl), 11);
  EXPECT_EQ(Frame(kOversamplingCtl), 2);
  ExpectControlsShowParameters(*ui, plug);
}

TEST_F(CorvaleEditor, HostChangeOfTheHeldKnobIsShownAfterRelease)
{
  ui->Tick();
  const IRECT r = Ctl(kGainCtl)->GetRECT();
  Press(r.MW(), r.MH());
  HostChangeWaiting(plug, corvale::kGain, 10);
  ui->Tick();
  EXPECT_EQ(Frame(kGainCtl), 5) << "the knob the mouse holds stays where the mouse has it";
  Release(r.MW(), r.MH());
  ui->Tick();
  EXPECT_EQ(Frame(kGainCtl), 11);
  ExpectControlsShowParameters(*ui, plug);
}

// Random sequences of everything that moves a value or the editor, all on one thread: after
// the last, one tick leaves every control on its parameter.
TEST_F(CorvaleEditor, AnySequenceEndsWithTheControlsOnTheParameters)
{
  const int knobs[] = {kGainCtl, kOutputCtl, kHpfCtl, kLpfCtl};
  const int switches[] = {kPreampPowerCtl, kFilterPowerCtl, kMicCtl, kPhaseCtl, kOversamplingCtl};
  for (unsigned seed = 1; seed <= 24; ++seed)
  {
    SCOPED_TRACE(seed);
    std::minstd_rand random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto unit = [&] { return static_cast<double>(random() % 1001) / 1000.0; };
    std::vector<AAX_CChunkRecord> saved{ChunkWithEditor(plug, 575, 333, 1.0f)};
    int held = -1;
    for (int step = 0; step < 120; ++step)
    {
      switch (pick(8))
      {
      case 0: // automation
      case 1:
        plug.UpdateParameterNormalizedValue(plug.GetParamHostID(pick(corvale::kNumParams)), unit());
        break;
      case 2: // a session saved, or one restored
        if (pick(2) == 0)
          saved.push_back(ChunkWithEditor(plug, 575, 333, 0.5f + 0.25f * static_cast<float>(pick(7))));
        else
          plug.SetChunk(plug.GetUniqueID(), saved[static_cast<size_t>(pick(static_cast<int>(saved.size())))]);
        break;
      case 3: // a knob pressed, dragged and released over any number of steps
        if (!ui)
          break;
        if (held < 0)
        {
          held = knobs[pick(4)];
          Press(Ctl(held)->GetRECT().MW(), Ctl(held)->GetRECT().MH());
        }
        else if (pick(3) == 0)
        {
          Release(Ctl(held)->GetRECT().MW(), Ctl(held)->GetRECT().MH());
          held = -1;
        }
        else
          Move(Ctl(held)->GetRECT().MW(), Ctl(held)->GetRECT().MH(), static_cast<float>(pick(21) - 10));
        break;
      case 4:
        if (ui && held < 0)
          Click(switches[pick(5)]);
        break;
      case 5: // the editor closed, or opened
        if (ui && held < 0)
          Close();
        else if (!ui)
          Open();
        break;
      default:
        if (ui)
          ui->Tick();
      }
    }
    if (held >= 0)
      Release(Ctl(held)->GetRECT().MW(), Ctl(held)->GetRECT().MH());
    if (!ui)
      Open();
    ui->Tick();
    ExpectControlsShowParameters(*ui, plug);
  }
}

} // namespace
} // namespace editortest

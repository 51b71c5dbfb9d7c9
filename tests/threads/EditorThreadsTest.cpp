// The real editor on its own thread against a host's threads. The editor thread opens the
// editor headless, ticks it, makes gestures on its knobs and switches and drags its corner
// handle, as a window's events would; host threads meanwhile automate, restore saved chunks
// with other editor sizes, save the state and highlight controls. Only the editor thread may
// touch the editor: the thread sanitizer reports any other access. Afterwards one tick leaves
// every control on its parameter, and the state records the size the editor has.
#include "ControlsShowParameters.h"
#include "MouseDriver.h"
#include "ThreadedInstance.h"

#include "editor/CorvaleEditor.h"
#include "platform/graphics/ICornerResizerControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace threadtest;
using iplug::EditorSize;
using iplug::igraphics::IGraphics;

// The editor parts the restored chunks carry: sizes within the editor's limits and one
// beyond them (which the editor holds within them).
const EditorSize kRestoredSizes[] = {
  {575, 333, 1.0f}, {575, 333, 1.5f}, {575, 333, 0.5f}, {575, 333, 2.0f}, {700, 400, 1.25f}, {575, 333, 4.0f},
};

EditorSize HeadOf(const std::vector<unsigned char>& chunk)
{
  EditorSize size;
  std::memcpy(&size.width, chunk.data(), 4);
  std::memcpy(&size.height, chunk.data() + 4, 4);
  std::memcpy(&size.scale, chunk.data() + 8, 4);
  return size;
}

std::vector<unsigned char> WithHead(std::vector<unsigned char> chunk, const EditorSize& size)
{
  std::memcpy(chunk.data(), &size.width, 4);
  std::memcpy(chunk.data() + 4, &size.height, 4);
  std::memcpy(chunk.data() + 8, &size.scale, 4);
  return chunk;
}

// The editor thread's hands: gestures spread over several calls, so that host changes, ticks
// and restores fall between a press and its release.
class EditorHands : private testsupport::MouseDriver
{
public:
  EditorHands(IGraphics* const& ui, unsigned seed) : MouseDriver(ui), mUI(ui), mRandom(seed) {}

  // One step of a gesture: a press on a knob, a switch or the corner handle, a move of the
  // held button, or its release.
  void Step()
  {
    if (mHeld)
    {
      if (mRandom() % 4 == 0)
        ReleaseHeld();
      else
        Move(mX, mY += static_cast<float>(static_cast<int>(mRandom() % 21) - 10), 0.0f);
      return;
    }
    const auto* handle = mUI->GetCornerResizer();
    const int which = static_cast<int>(mRandom() % 10);
    const iplug::igraphics::IRECT r = which == 0 && handle ? handle->GetRECT() : mUI->GetControl(1 + which % 9)->GetRECT();
    mX = r.MW();
    mY = r.MH();
    Press(mX, mY);
    mHeld = true;
  }

  void ReleaseHeld()
  {
    if (!mHeld)
      return;
    Release(mX, mY);
    mHeld = false;
  }

private:
  IGraphics* const& mUI;
  std::minstd_rand mRandom;
  bool mHeld = false;
  float mX = 0.0f, mY = 0.0f;
};

// The host's threads of one case, each looping until told to stop.
class HostThreads
{
public:
  explicit HostThreads(Instance& instance) : mInstance(instance) {}
  ~HostThreads() { Stop(); }

  void Automate(unsigned seed)
  {
    Run([this, seed] {
      std::minstd_rand random(seed);
      std::uniform_int_distribution<int> which(1, corvale::kNumParams);
      std::uniform_real_distribution<double> value(0.0, 1.0);
      return [this, random, which, value]() mutable {
        mInstance.effect.UpdateParameterNormalizedValue(kIDs[which(random)], value(random));
        mInstance.host.AnswerRequests();
      };
    }());
  }
  // Saves chunks and restores them a few saves later with one of the editor parts above.
  void SaveAndRestore(unsigned seed)
  {
    Run([this, seed] {
      std::minstd_rand random(seed);
      auto saved = std::make_shared<std::vector<std::vector<unsigned char>>>();
      return [this, random, saved]() mutable {
        saved->push_back(mInstance.Chunk());
        if (saved->size() < 4)
          return;
        const EditorSize& size = kRestoredSizes[random() % std::size(kRestoredSizes)];
        mInstance.Restore(WithHead(saved->front(), size));
        saved->erase(saved->begin());
      };
    }());
  }
  // Saves the state and keeps every editor part it read.
  void Save()
  {
    Run([this] { heads.push_back(HeadOf(mInstance.Chunk())); });
  }
  void Highlight(unsigned seed)
  {
    Run([this, seed] {
      std::minstd_rand random(seed);
      return [this, random]() mutable {
        mInstance.Plug().SetControlHighlightInfo(kIDs[1 + random() % corvale::kNumParams], random() % 2 == 0,
                                                 static_cast<int>(random() % 4));
      };
    }());
  }

  void Stop()
  {
    mStop.store(true);
    for (std::thread& t : mThreads)
      t.join();
    mThreads.clear();
  }

  std::vector<EditorSize> heads; // written by the saving thread only, read after Stop

private:
  template <class Loop> void Run(Loop loop)
  {
    mThreads.emplace_back([this, loop]() mutable {
      while (!mStop.load())
        loop();
    });
  }

  Instance& mInstance;
  std::atomic<bool> mStop{false};
  std::vector<std::thread> mThreads;
};

class EditorThreads : public ::testing::TestWithParam<Answer>
{
protected:
  EditorThreads() : instance(GetParam()) { corvale::AttachEditor(instance.Plug()); }
  ~EditorThreads() override { instance.Plug().CloseEditor(); }

  // The editor thread's loop for `duration`, then the host's last answers and one tick on a
  // quiet instance; the editor is open when it returns.
  void RunEditorThread(HostThreads& host, std::chrono::milliseconds duration, bool reopen)
  {
    Corvale& plug = instance.Plug();
    std::thread editor([&] {
      IGraphics* ui = plug.OpenEditor();
      ASSERT_NE(ui, nullptr);
      EditorHands hands(ui, 7);
      std::minstd_rand random(8);
      const auto end = std::chrono::steady_clock::now() + duration;
      while (std::chrono::steady_clock::now() < end)
      {
        ui->Tick();
        hands.Step();
        ++ticks;
        if (reopen && random() % 3 == 0)
        {
          hands.ReleaseHeld();
          plug.CloseEditor();
          ui = plug.OpenEditor();
          ASSERT_NE(ui, nullptr);
          ++reopened;
        }
      }
      hands.ReleaseHeld();
    });
    editor.join();
    host.Stop();
    instance.host.AnswerRequests();
    plug.GetUI()->Tick();
  }

  void ExpectEditorAgreesWithInstance()
  {
    Corvale& plug = instance.Plug();
    const IGraphics& ui = *plug.GetUI();
    EXPECT_EQ(testsupport::ControlsOffTheirParameters(ui, plug), std::vector<std::string>());
    EXPECT_EQ(plug.GetEditorSizeForState(), (EditorSize{ui.Width(), ui.Height(), ui.GetDrawScale()}))
      << "the state records the size the editor has";
    EXPECT_EQ(HeadOf(instance.Chunk()), plug.GetEditorSizeForState());
    std::printf("%ld ticks, %ld reopenings\n", ticks, reopened);
  }

  Instance instance;
  long ticks = 0;
  long reopened = 0;
};

TEST_P(EditorThreads, RestoresHostChangesAndHighlightsWhileTheEditorTicks)
{
  const Watchdog watchdog(std::chrono::seconds(120));
  HostThreads host(instance);
  host.Automate(2);
  host.Automate(3);
  host.SaveAndRestore(4);
  host.Highlight(5);
  RunEditorThread(host, std::chrono::milliseconds(1500), false);
  EXPECT_GT(ticks, 0);
  ExpectEditorAgreesWithInstance();
}

TEST_P(EditorThreads, EditorClosedAndOpenedWhileRestoresRun)
{
  const Watchdog watchdog(std::chrono::seconds(120));
  HostThreads host(instance);
  host.Automate(2);
  host.SaveAndRestore(4);
  host.Highlight(5);
  RunEditorThread(host, std::chrono::milliseconds(1500), true);
  EXPECT_GT(reopened, 0);
  ExpectEditorAgreesWithInstance();
}

// Saved while the corner handle is dragged: every saved head is a size the editor had, whole.
TEST_P(EditorThreads, SavesWhileTheCornerHandleIsDragged)
{
  const Watchdog watchdog(std::chrono::seconds(120));
  HostThreads host(instance);
  host.Save();
  Corvale& plug = instance.Plug();
  std::set<std::tuple<int, int, float>> had;
  std::thread editor([&] {
    IGraphics* ui = plug.OpenEditor();
    ASSERT_NE(ui, nullptr);
    auto note = [&] { had.emplace(ui->Width(), ui->Height(), ui->GetDrawScale()); };
    note();
    std::minstd_rand random(9);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < end)
    {
      const iplug::igraphics::IRECT r = ui->GetCornerResizer()->GetRECT();
      const float s = ui->GetTotalScale();
      const float x0 = r.MW() * s, y0 = r.MH() * s;
      ui->OnMouseDown(x0, y0, testsupport::Left());
      for (int move = 0; move < 20; ++move)
      {
        const float f = 0.25f + 0.1f * static_cast<float>(random() % 20);
        ui->OnMouseDrag(x0 * f, y0 * f, 0.0f, 0.0f, testsupport::Left());
        note();
      }
      ui->OnMouseUp(x0, y0, testsupport::Left());
      note();
      ui->Tick();
      ++ticks;
    }
  });
  editor.join();
  host.Stop();
  ASSERT_GT(host.heads.size(), 0u);
  for (const EditorSize& head : host.heads)
  {
    if (head == EditorSize{}) // saved before the editor first opened: no size recorded
      continue;
    EXPECT_EQ(had.count({head.width, head.height, head.scale}), 1u)
      << "saved " << head.width << " x " << head.height << " at " << head.scale;
  }
  plug.GetUI()->Tick();
  ExpectEditorAgreesWithInstance();
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorThreads, ::testing::Values(Answer::Later, Answer::AtOnce),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           return info.param == Answer::Later ? "HostAnswersLater" : "HostAnswersAtOnce";
                         });

} // namespace

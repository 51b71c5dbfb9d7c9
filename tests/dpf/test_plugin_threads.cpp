// The DPF plug-in and its user interface from several host threads at once. The plug-in is
// driven through DPF's exporter, as its format wrappers drive it: an audio thread runs blocks
// and reads the latency after each (as the LV2, VST3 and CLAP wrappers do), two threads
// automate (a host's automation and a control surface), a session thread saves and restores
// the state and the editor size. The user-interface thread runs the editor bridge as DPF's
// standalone does: its idle passes the plug-in's changed values to the editor, and the
// editor's gestures and size go straight to the plug-in. Afterwards the editor shows the
// plug-in's values; under the thread sanitizer, nothing may be reported.
#include "DistrhoPluginInternal.hpp"

#include "ControlsShowParameters.h"
#include "EditorBridge.h"
#include "MouseDriver.h"
#include "platform/StateHex.h"
#include "platform/graphics/ICornerResizerControl.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using DISTRHO::PluginExporter;

constexpr uint32_t kFrames = 256;
constexpr double kRate = 48000.0;

// The user-interface side of the standalone: the editor's requests go to the plug-in on the
// calling thread.
class StandaloneHost final : public corvale::EditorHost, public corvale::EditorSurface
{
public:
  explicit StandaloneHost(PluginExporter& plugin) : mPlugin(plugin) {}

  void EditParameter(int, bool) override {}
  void SetParameterValue(int paramIdx, float plainValue) override
  {
    mPlugin.setParameterValue(static_cast<uint32_t>(paramIdx), plainValue);
  }
  void SetState(const std::string& key, const std::string& value) override
  {
    mPlugin.setState(key.c_str(), value.c_str());
  }
  void SetWindowSize(int, int) override {}
  void Repaint(int, int, int, int) override {}
  void SetCursor(iplug::igraphics::ECursor) override {}
  void SetPointerHidden(bool, int, int) override {}

private:
  PluginExporter& mPlugin;
};

TEST(DpfThreads, HostThreadsAudioAndTheEditorAtOnce)
{
  d_nextBufferSize = kFrames;
  d_nextSampleRate = kRate;
  PluginExporter plugin(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(plugin.getParameterCount(), static_cast<uint32_t>(corvale::kNumParams + 1));
  plugin.activate();

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, nonFinite{0};
  std::vector<std::thread> threads;

  threads.emplace_back([&] {
    std::minstd_rand random(1);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> in[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    while (!stop.load())
    {
      for (auto& channel : in)
        for (float& s : channel)
          s = sample(random);
      // Empty calls too: hosts deliver changes in them.
      plugin.run(inputs, outputs, random() % 8 == 0 ? 0 : kFrames);
      (void)plugin.getLatency();
      for (const auto& channel : out)
        for (float s : channel)
          if (!std::isfinite(s))
            nonFinite.fetch_add(1);
      blocks.fetch_add(1);
    }
  });

  auto automation = [&](unsigned seed) {
    std::minstd_rand random(seed);
    while (!stop.load())
    {
      const uint32_t index = random() % plugin.getParameterCount(); // the host's bypass too
      const DISTRHO::ParameterRanges& range = plugin.getParameterRanges(index);
      const float unit = static_cast<float>(random() % 1001) / 1000.0f;
      plugin.setParameterValue(index, index == corvale::kNumParams ? (unit < 0.1f ? 1.0f : 0.0f)
                                                                   : range.min + unit * (range.max - range.min));
    }
  };
  threads.emplace_back(automation, 2u);
  threads.emplace_back(automation, 3u);

  threads.emplace_back([&] {
    std::minstd_rand random(4);
    std::vector<std::string> saved;
    const char* const sizes[] = {"575 333 1", "575 333 1.5", "700 400 1.25", "575 333 2"};
    while (!stop.load())
    {
      saved.push_back(plugin.getStateValue(corvale::kChunkStateKey).buffer());
      if (saved.size() >= 4)
      {
        plugin.setState(corvale::kChunkStateKey, saved.front().c_str());
        saved.erase(saved.begin());
      }
      plugin.setState(corvale::kEditorStateKey, sizes[random() % 4]);
    }
  });

  // The user-interface thread, until the others have stopped, then once more.
  StandaloneHost host(plugin);
  corvale::EditorBridge bridge(host, host, 1.0);
  std::vector<float> shown(corvale::kNumParams, NAN);
  auto idle = [&] {
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      const float value = plugin.getParameterValue(static_cast<uint32_t>(i));
      if (value != shown[static_cast<size_t>(i)])
      {
        shown[static_cast<size_t>(i)] = value;
        bridge.ParameterChanged(i, value);
      }
    }
    bridge.Idle();
  };
  std::minstd_rand random(5);
  uint32_t clock = 1000;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  long gestures = 0;
  while (std::chrono::steady_clock::now() < end)
  {
    idle();
    // A drag on a knob, a click on a switch or a drag of the corner handle, in window pixels.
    const iplug::igraphics::IGraphics& ui = bridge.Graphics();
    const int which = static_cast<int>(random() % 10);
    const iplug::igraphics::IRECT r =
      which == 0 ? ui.GetCornerResizer()->GetRECT() : ui.GetControl(which)->GetRECT();
    const float s = ui.GetTotalScale();
    float x = r.MW() * s, y = r.MH() * s;
    bridge.MousePress(1, x, y, testsupport::Left(), clock += 500);
    for (int move = 0; move < 4; ++move)
    {
      y += static_cast<float>(static_cast<int>(random() % 21) - 10);
      bridge.MouseMove(x, y, testsupport::Left());
      idle();
    }
    bridge.MouseRelease(1, x, y, testsupport::Left());
    ++gestures;
  }
  stop.store(true);
  for (std::thread& t : threads)
    t.join();
  idle();

  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(gestures, 0);
  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_EQ(testsupport::ControlsOffTheirParameters(bridge.Graphics(), bridge.Delegate()), std::vector<std::string>());
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(static_cast<float>(bridge.Delegate().GetParam(i)->Value()), plugin.getParameterValue(static_cast<uint32_t>(i)))
      << "the editor's copy of parameter " << i;
  plugin.deactivate();
  std::printf("%ld blocks, %ld gestures\n", blocks.load(), gestures);
}

} // namespace

// The editor as the plug-in window hosts it, without the window toolkit: what the host sees
// of gestures, prompts and size changes, what it may send without an echo, the window's
// pointer and paints. The X server tests drive the same code through a real window.
#include "EditorBridge.h"
#include "platform/StateHex.h"

#include "platform/graphics/Snapshot.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using corvale::EditorBridge;
using corvale::PromptOverlay;
using iplug::igraphics::ECursor;
using iplug::igraphics::IMouseMod;

// Everything the bridge tells its surroundings, as text lines.
struct RecordingHost : corvale::EditorHost, corvale::EditorSurface
{
  void EditParameter(int p, bool started) override { Log((started ? "begin " : "end ") + std::to_string(p)); }
  void SetParameterValue(int p, float v) override
  {
    char text[64];
    std::snprintf(text, sizeof text, "value %d %g", p, static_cast<double>(v));
    Log(text);
  }
  void SetState(const std::string& key, const std::string& value) override { Log("state " + key + " " + value); }
  void SetWindowSize(int w, int h) override { Log("size " + std::to_string(w) + " " + std::to_string(h)); }
  void Repaint(int, int, int, int) override { ++repaints; }
  void SetCursor(ECursor c) override { Log(c == ECursor::SizeNWSE ? "cursor resize" : "cursor arrow"); }
  void SetPointerHidden(bool hidden, int x, int y) override
  {
    Log(hidden ? "hide" : "show " + std::to_string(x) + " " + std::to_string(y));
  }
  void Log(const std::string& line) { lines.push_back(line); }

  std::vector<std::string> lines;
  int repaints = 0;
};

class BridgeTest : public ::testing::Test
{
public: // the cases' actions drive it from outside
  RecordingHost host;
  EditorBridge bridge{host, host, 1.0};
  uint32_t clock = 1000;

  void SetUp() override
  {
    bridge.Idle();
    host.lines.clear();
  }
  void Press(float x, float y) { bridge.MousePress(EditorBridge::kButtonLeft, x, y, IMouseMod(), clock += 1000); }
  void Release(float x, float y) { bridge.MouseRelease(EditorBridge::kButtonLeft, x, y, IMouseMod()); }
  void Click(float x, float y)
  {
    Press(x, y);
    Release(x, y);
  }
  void DoubleClick(float x, float y)
  {
    Click(x, y);
    clock += 100;
    bridge.MousePress(EditorBridge::kButtonLeft, x, y, IMouseMod(), clock);
    Release(x, y);
  }
  // Lines about parameter gestures only, so that repaints and cursors do not matter.
  std::vector<std::string> Edits() const
  {
    std::vector<std::string> edits;
    for (const std::string& line : host.lines)
      if (line.rfind("begin", 0) == 0 || line.rfind("value", 0) == 0 || line.rfind("end", 0) == 0)
        edits.push_back(line);
    return edits;
  }
  double Value(int param) const { return bridge.Delegate().GetParam(param)->Value(); }
};

using Lines = std::vector<std::string>;

TEST_F(BridgeTest, EveryGestureReachesTheHostAsBeginValuesEnd)
{
  const struct
  {
    const char* what;
    void (*act)(BridgeTest&);
    Lines edits;
  } cases[] = {
    {"18 px up on the gain knob",
     [](BridgeTest& t) {
       t.Press(172, 83);
       for (int y = 80; y >= 65; y -= 3)
         t.bridge.MouseMove(172, static_cast<float>(y), IMouseMod());
       t.Release(172, 65);
     },
     {"begin 0", "value 0 4", "value 0 4", "value 0 4", "value 0 4", "value 0 4", "value 0 5", "end 0"}},
    {"a click on Mic Pre", [](BridgeTest& t) { t.Click(57, 83); }, {"begin 6", "value 6 1", "end 6"}},
    {"a wheel notch up on the high-pass knob",
     [](BridgeTest& t) { t.bridge.Wheel(172, 250, 1.0f, IMouseMod()); }, {"begin 2", "value 2 1", "end 2"}},
    {"the wheel over a switch turns nothing", [](BridgeTest& t) { t.bridge.Wheel(57, 83, 1.0f, IMouseMod()); }, {}},
    {"a right press is not a gesture",
     [](BridgeTest& t) {
       t.bridge.MousePress(EditorBridge::kButtonRight, 57, 83, IMouseMod(), t.clock += 1000);
       t.bridge.MouseRelease(EditorBridge::kButtonRight, 57, 83, IMouseMod());
     },
     {}},
  };
  for (const auto& c : cases)
  {
    host.lines.clear();
    c.act(*this);
    EXPECT_EQ(Edits(), c.edits) << c.what;
  }
}

TEST_F(BridgeTest, KnobDragHidesThePointerAndPutsItBackWhereItBegan)
{
  Press(172, 83);
  bridge.MouseMove(172, 40, IMouseMod());
  Release(172, 40);
  Lines pointer;
  for (const std::string& line : host.lines)
    if (line == "hide" || line.rfind("show", 0) == 0)
      pointer.push_back(line);
  EXPECT_EQ(pointer, (Lines{"hide", "show 172 83"}));
}

TEST_F(BridgeTest, HostChangesMoveTheControlsWithoutEcho)
{
  bridge.ParameterChanged(corvale::kGain, 8.0f);
  bridge.ParameterChanged(corvale::kOutput, -6.0f);
  bridge.ParameterChanged(corvale::kNumParams, 1.0f); // the host's bypass is not the editor's
  const int repaintsBefore = host.repaints;
  bridge.Idle();
  EXPECT_EQ(Value(corvale::kGain), 8.0);
  EXPECT_EQ(Value(corvale::kOutput), -6.0);
  EXPECT_NEAR(bridge.Graphics().GetControl(5)->GetValue(), 8.0 / 12.0, 1e-9);
  EXPECT_GT(host.repaints, repaintsBefore);
  EXPECT_TRUE(Edits().empty());
}

TEST_F(BridgeTest, DoubleClickOnTheGainOffersItsTextsAndAChoiceIsOneEdit)
{
  DoubleClick(172, 83);
  ASSERT_TRUE(bridge.Prompt().IsOpen());
  ASSERT_TRUE(bridge.Prompt().IsMenu());
  // "0dB" is the current entry and starts highlighted.
  EXPECT_EQ(bridge.Prompt().GetHighlighted(), 4);
  host.lines.clear();
  // Entries are 16 pixels from the knob's top: "20dB" is the ninth.
  Click(172, 31 + 8 * 16 + 8);
  EXPECT_FALSE(bridge.Prompt().IsOpen());
  EXPECT_EQ(Edits(), (Lines{"begin 0", "value 0 8", "end 0"}));
  EXPECT_EQ(Value(corvale::kGain), 8.0);
}

TEST_F(BridgeTest, PromptAnswersByKeyboardAndCancels)
{
  const struct
  {
    const char* what;
    float x, y; // the knob double-clicked
    std::vector<PromptOverlay::EKey> keys;
    std::string typed;
    Lines edits;
  } cases[] = {
    {"Escape closes the list", 172, 83, {PromptOverlay::EKey::Escape}, "", {}},
    {"Down twice and Enter", 172, 250, {PromptOverlay::EKey::Down, PromptOverlay::EKey::Down, PromptOverlay::EKey::Enter},
     "", {"begin 2", "value 2 2", "end 2"}},
    {"6 and Enter in the output field", 395, 83, {PromptOverlay::EKey::Enter}, "6", {"begin 1", "value 1 6", "end 1"}},
    {"Escape in the field", 395, 83, {PromptOverlay::EKey::Escape}, "12", {}},
    {"Backspace edits the typed text", 395, 83, {PromptOverlay::EKey::Backspace, PromptOverlay::EKey::Enter}, "-35",
     {"begin 1", "value 1 -3", "end 1"}},
  };
  for (const auto& c : cases)
  {
    bridge.ParameterChanged(corvale::kHpf, 0.0f);
    bridge.Idle();
    DoubleClick(c.x, c.y);
    ASSERT_TRUE(bridge.Prompt().IsOpen()) << c.what;
    host.lines.clear();
    for (char ch : c.typed)
      EXPECT_TRUE(bridge.Character(ch));
    for (PromptOverlay::EKey key : c.keys)
      EXPECT_TRUE(bridge.Key(key));
    EXPECT_FALSE(bridge.Prompt().IsOpen()) << c.what;
    EXPECT_EQ(Edits(), c.edits) << c.what;
  }
  // With no prompt open, keys are not the editor's.
  EXPECT_FALSE(bridge.Key(PromptOverlay::EKey::Escape));
}

TEST_F(BridgeTest, PressesWhileAPromptIsOpenGoToThePromptOnly)
{
  DoubleClick(172, 250); // the high-pass list
  host.lines.clear();
  Click(57, 83); // outside the list, on Mic Pre: closes the list, flips nothing
  EXPECT_FALSE(bridge.Prompt().IsOpen());
  EXPECT_TRUE(Edits().empty());
  EXPECT_EQ(Value(corvale::kMicPre), 0.0);
}

TEST_F(BridgeTest, OnlyAQuickSecondPressOfAClickIsADoubleClick)
{
  // A slow second press is a click of its own.
  Click(172, 83);
  clock += EditorBridge::kDoubleClickMs + 1;
  bridge.MousePress(EditorBridge::kButtonLeft, 172, 83, IMouseMod(), clock);
  Release(172, 83);
  EXPECT_FALSE(bridge.Prompt().IsOpen());

  // After a drag the pointer is back where it began; a quick press there drags again.
  host.lines.clear();
  for (int drag = 0; drag < 2; ++drag)
  {
    bridge.MousePress(EditorBridge::kButtonLeft, 172, 83, IMouseMod(), clock += drag == 0 ? 1000 : 50);
    bridge.MouseMove(172, 65, IMouseMod());
    Release(172, 65);
  }
  EXPECT_FALSE(bridge.Prompt().IsOpen());
  EXPECT_EQ(Value(corvale::kGain), 6.0);
}

TEST_F(BridgeTest, CornerDragResizesTheWindowAndTellsTheProcessingSide)
{
  Press(565, 323);
  bridge.MouseMove(1130, 646, IMouseMod());
  Release(1130, 646);
  EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "size 1150 666"), host.lines.end());
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "state editor 575 333 2"), 1);
}

TEST_F(BridgeTest, RestoredSizesResizeWithoutSendingThemBack)
{
  const auto chunkWith = [](int32_t w, int32_t h, float s) {
    std::vector<uint8_t> bytes(84, 0);
    std::memcpy(&bytes[0], &w, 4);
    std::memcpy(&bytes[4], &h, 4);
    std::memcpy(&bytes[8], &s, 4);
    return corvale::BytesToHex(bytes);
  };
  const struct
  {
    const char* what;
    std::string key, value;
    int width, height; // the window afterwards
    Lines sent;        // state sent back: only what the limits changed
  } cases[] = {
    {"a chunk saved at scale 2", "chunk", chunkWith(575, 333, 2.0f), 1150, 666, {}},
    {"a chunk with a zero scale leaves it", "chunk", chunkWith(575, 333, 0.0f), 1150, 666, {}},
    {"a chunk too short for the size leaves it", "chunk", "3f02", 1150, 666, {}},
    {"the editor key at 1.5", "editor", "575 333 1.5", 862, 499, {}},
    {"a scale beyond the limits is held, and the held one kept", "chunk", chunkWith(575, 333, 9.0f), 1150, 666,
     {"state editor 575 333 2"}},
    {"another key is not the editor's", "other", "575 333 1", 1150, 666, {}},
    // A window's size at scale 1 would leave the panel in a quarter of the window: the panel's
    // size at that scale, told to the processing side, which saves it from then on.
    {"a chunk holding a window's size", "chunk", chunkWith(1150, 666, 1.0f), 575, 333, {"state editor 575 333 1"}},
  };
  for (const auto& c : cases)
  {
    host.lines.clear();
    bridge.StateChanged(c.key, c.value);
    EXPECT_EQ(bridge.Graphics().WindowWidth(), c.width) << c.what;
    EXPECT_EQ(bridge.Graphics().WindowHeight(), c.height) << c.what;
    Lines sent;
    for (const std::string& line : host.lines)
      if (line.rfind("state", 0) == 0)
        sent.push_back(line);
    EXPECT_EQ(sent, c.sent) << c.what;
  }
}

TEST(BridgeWindow, ScreenFactorOfTheHostSizesTheWindow)
{
  RecordingHost host;
  EditorBridge bridge(host, host, 1.5);
  // Opens at the whole part of the factor, adopts it exactly at the first tick.
  EXPECT_EQ(bridge.Graphics().WindowWidth(), 575);
  bridge.Idle();
  EXPECT_EQ(host.lines.back(), "size 862 499");
  EXPECT_EQ(std::count_if(host.lines.begin(), host.lines.end(),
                          [](const std::string& l) { return l.rfind("state", 0) == 0; }),
            0);
  bridge.ScreenFactorChanged(2.0);
  bridge.Idle();
  EXPECT_EQ(host.lines.back(), "size 1150 666");
}

TEST_F(BridgeTest, PaintShowsThePanelAsTheHeadlessRendererDrawsIt)
{
  bridge.ParameterChanged(corvale::kMicPre, 1.0f);
  bridge.Idle();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 575, 333);
  cairo_t* cr = cairo_create(window);
  bridge.Paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(window);
  cairo_surface_t* expected = iplug::igraphics::RenderPanel(bridge.Graphics());
  const int stride = cairo_image_surface_get_stride(window);
  ASSERT_EQ(stride, cairo_image_surface_get_stride(expected));
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(window), cairo_image_surface_get_data(expected),
                        static_cast<size_t>(stride) * 333),
            0);

  // An open prompt is drawn over it, and only there.
  DoubleClick(172, 83);
  cr = cairo_create(window);
  bridge.Paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(window);
  const uint32_t* painted = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(window));
  const uint32_t* panel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(expected));
  const auto at = [stride](const uint32_t* p, int x, int y) { return p[y * stride / 4 + x]; };
  EXPECT_EQ(at(painted, 130, 40) & 0xffffff, 0xffffffu); // the list's white background
  EXPECT_EQ(at(painted, 400, 300), at(panel, 400, 300));
  cairo_surface_destroy(expected);
  cairo_surface_destroy(window);
}

} // namespace

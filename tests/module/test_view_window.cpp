// The editor view made by factory 1 in a real X11 parent window, as a Linux host embeds plug-in
// editors: the module opens a window of its own in the parent, and the test reaches the editor
// only through the view class (its container, its ticks, its highlight calls) and the X server's
// input (XTest), never through the module's insides. What the window shows is compared with
// `corvale snapshot` at the same settings and scale. Run under a private X server by
// view_window.sh.
#include "ModuleHost.h"
#include "tests/cli/CliHarness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace {

// X servers answer no query for a hidden pointer, so the test sees the module's hide and show
// requests on their way to the server (this program exports the two calls, which the dynamic
// linker binds the module to) and passes them on unchanged.
struct PointerRequest
{
  bool hidden;
  ::Window window;
  bool operator==(const PointerRequest& o) const { return hidden == o.hidden && window == o.window; }
};
std::vector<PointerRequest> gPointerRequests;

template <typename F>
F RealCall(const char* name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void XFixesHideCursor(Display* display, ::Window window)
{
  gPointerRequests.push_back({true, window});
  RealCall<void (*)(Display*, ::Window)>("XFixesHideCursor")(display, window);
}

extern "C" void XFixesShowCursor(Display* display, ::Window window)
{
  gPointerRequests.push_back({false, window});
  RealCall<void (*)(Display*, ::Window)>("XFixesShowCursor")(display, window);
}

namespace moduletest {
namespace {

using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

// A host's container with a native parent: an X11 window on the root, resized when the editor
// asks for a new size, as a host resizes its plug-in window.
class X11ViewContainer final : public RecordingViewContainer
{
public:
  X11ViewContainer(Display* display, int width, int height) : mDisplay(display)
  {
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display, parent, "Corvale module host");
    XMapWindow(display, parent);
    XSync(display, False);
  }
  ~X11ViewContainer() override
  {
    XDestroyWindow(mDisplay, parent);
    XSync(mDisplay, False);
  }
  int32_t GetType() const override { return AAX_eViewContainer_Type_X11; }
  void* GetPtr() const override { return reinterpret_cast<void*>(parent); }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    RecordingViewContainer::SetViewSize(size);
    XResizeWindow(mDisplay, parent, static_cast<unsigned>(size.horz), static_cast<unsigned>(size.vert));
    XSync(mDisplay, False);
    return AAX_SUCCESS;
  }

  ::Window parent = 0;

private:
  Display* mDisplay;
};

// A picture as 0xRRGGBB pixels.
struct Picture
{
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Pixels that differ inside the rectangle [left, right) x [top, bottom), or everywhere
  // outside it when `outside`; every pixel counts when the sizes differ.
  long Differences(const Picture& o, int left, int top, int right, int bottom, bool outside = false) const
  {
    if (width != o.width || height != o.height)
      return static_cast<long>(std::max(pixels.size(), o.pixels.size()));
    long n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        if (inside != outside && At(x, y) != o.At(x, y))
          ++n;
      }
    return n;
  }
  long Differences(const Picture& o) const { return Differences(o, 0, 0, width, height); }
};

class ViewInWindow : public ModuleHost
{
protected:
  void SetUp() override
  {
    ModuleHost::SetUp();
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server: run these through tests/module/view_window.sh";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    std::string pattern = (std::filesystem::temp_directory_path() / "corvale-view-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;

    instance = Instantiate(1);
    view.reset(Factory1()());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Initialize(instance.effect.get()), AAX_SUCCESS);
    AAX_Point size;
    ASSERT_EQ(view->GetViewSize(&size), AAX_SUCCESS);
    container = std::make_unique<X11ViewContainer>(display, static_cast<int>(size.horz), static_cast<int>(size.vert));
    Open();
  }

  void TearDown() override
  {
    view.reset();
    container.reset();
    instance = HostedInstance();
    if (display)
      XCloseDisplay(display);
    std::error_code ec;
    if (!mDir.empty())
      std::filesystem::remove_all(mDir, ec);
    ModuleHost::TearDown();
  }

  void Open()
  {
    ASSERT_EQ(view->SetViewContainer(container.get()), AAX_SUCCESS);
    ASSERT_NE(container->view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return EditorWindow() != 0 && IsMapped(EditorWindow()); }))
      << "no editor window appeared in the parent";
  }

  void Close()
  {
    ASSERT_EQ(view->SetViewContainer(nullptr), AAX_SUCCESS);
    XSync(display, False);
  }

  // ---- The host's event loop: the view's redraw clock, with the X server kept in step.
  void Pump(int ms)
  {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do
      Tick();
    while (Clock::now() < end);
  }
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
  {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end)
    {
      Tick();
      if (done())
        return true;
    }
    return done();
  }
  void Tick()
  {
    if (container->view)
      container->view->Tick();
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }

  // ---- Windows
  // The editor's window: the parent's only child, or 0.
  ::Window EditorWindow() const
  {
    ::Window root = 0, parentOf = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, container->parent, &root, &parentOf, &children, &n))
      return 0;
    const ::Window found = n > 0 ? children[0] : 0;
    if (children)
      XFree(children);
    return found;
  }
  bool IsMapped(::Window w) const
  {
    XWindowAttributes a;
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
  }
  std::pair<int, int> SizeOf(::Window w) const
  {
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    return {a.width, a.height};
  }
  std::pair<int, int> ViewSize() const
  {
    AAX_Point size;
    EXPECT_EQ(view->GetViewSize(&size), AAX_SUCCESS);
    return {static_cast<int>(size.horz), static_cast<int>(size.vert)};
  }

  // ---- Input, in pixels of the editor's window, through the X server
  void MoveTo(int x, int y)
  {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, EditorWindow(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    Pump(15);
  }
  void Button(unsigned button, bool down)
  {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    Pump(15);
  }
  void Click(int x, int y)
  {
    MoveTo(x, y);
    Button(1, true);
    Button(1, false);
  }
  void DoubleClick(int x, int y)
  {
    Click(x, y);
    Button(1, true);
    Button(1, false);
  }
  void Key(KeySym sym)
  {
    const KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    Pump(15);
  }
  // Where the pointer is, in pixels of the editor's window.
  std::pair<int, int> Pointer() const
  {
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, EditorWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
  }
  // The pixels of the cursor the screen shows now.
  std::vector<unsigned long> CursorImage() const
  {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
      return {};
    std::vector<unsigned long> pixels(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return pixels;
  }

  // ---- Pictures
  Picture Grab() const
  {
    Picture p;
    const ::Window w = EditorWindow();
    if (!w)
      return p;
    std::tie(p.width, p.height) = SizeOf(w);
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height),
                              AllPlanes, ZPixmap);
    if (!image)
      return Picture();
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return p;
  }
  // `corvale snapshot` with these options, once per set of options.
  const Picture& Snapshot(const Args& options)
  {
    auto found = mSnapshots.find(options);
    if (found != mSnapshots.end())
      return found->second;
    const std::string path = mDir + "/snapshot-" + std::to_string(mSnapshots.size()) + ".png";
    Args args{"snapshot", path};
    args.insert(args.end(), options.begin(), options.end());
    const clitest::RunResult run = clitest::Run(CORVALE_BINARY, args, mDir);
    EXPECT_EQ(run.status, 0) << run.err;
    Picture p;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS)
    {
      p.width = cairo_image_surface_get_width(png);
      p.height = cairo_image_surface_get_height(png);
      const int stride = cairo_image_surface_get_stride(png);
      const unsigned char* data = cairo_image_surface_get_data(png);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          p.pixels.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xffffff);
    }
    cairo_surface_destroy(png);
    return mSnapshots.emplace(options, std::move(p)).first->second;
  }
  // The window shows what the snapshot shows (waiting for the value bubble to fade).
  void ExpectSnapshot(const Args& options)
  {
    const Picture& expected = Snapshot(options);
    ASSERT_GT(expected.width, 0);
    long differences = -1;
    if (PumpUntil([&] { return (differences = Grab().Differences(expected)) == 0; }, 6000))
      return;
    const Picture got = Grab();
    ADD_FAILURE() << "the window (" << got.width << " x " << got.height << ") differs from the snapshot ("
                  << expected.width << " x " << expected.height << ") in " << differences << " pixels";
  }

  Display* display = nullptr;
  HostedInstance instance;
  std::unique_ptr<AAX_IEffectGUI> view;
  std::unique_ptr<X11ViewContainer> container;
  std::string mDir;
  std::map<Args, Picture> mSnapshots;
};

// Panel positions of the controls' middles (unscaled, at draw scale 1 these are window pixels).
constexpr int kGainX = 172, kGainY = 83;
constexpr int kOutputX = 395, kOutputY = 83;
constexpr int kHpfX = 172, kHpfY = 250;
constexpr int kLpfX = 395, kLpfY = 250;
constexpr int kMicX = 57, kMicY = 83;
constexpr int kHandleX = 565, kHandleY = 323;

TEST_F(ViewInWindow, OpensItsOwnWindowInTheParentAndClosesIt)
{
  const ::Window editor = EditorWindow();
  EXPECT_EQ(SizeOf(editor), std::make_pair(575, 333));
  ExpectSnapshot({});

  Close();
  EXPECT_EQ(container->view, nullptr);
  EXPECT_EQ(EditorWindow(), 0u) << "closing the view leaves no window in the parent";
}

TEST_F(ViewInWindow, AClickOnASwitchIsOfferedToTheHostAndBecomesAGesture)
{
  Click(kMicX, kMicY);
  // The X server delivers when it delivers: the host's loop runs until the gesture has ended.
  EXPECT_TRUE(PumpUntil([&] { return instance.host->calls.size() >= 3; }));
  ASSERT_EQ(container->offers.size(), 1u);
  EXPECT_EQ(container->offers[0], std::make_pair(std::string("7"), 0u));
  EXPECT_EQ(instance.host->calls, (Args{"touch 7", "set 7", "release 7"}));
  EXPECT_EQ(instance.Normalized("7"), 1.0);
  ExpectSnapshot({"--mic"});
}

TEST_F(ViewInWindow, DoubleClickPromptsSetEveryKnob)
{
  const struct
  {
    const char* what;
    int x, y;
    int entryY;        // the list entry to click, or 0 for a text field
    const char* typed; // what to type into a text field
    std::string id;
    double normalized;
    const char* text; // what the host shows
  } cases[] = {
    // 16 pixels an entry, from the knob's top: "20dB" is the ninth of thirteen.
    {"gain: 20dB from the list", kGainX, kGainY, 31 + 8 * 16 + 8, nullptr, "1", 8.0 / 12.0, "8"},
    {"high-pass: 70Hz from the list", kHpfX, kHpfY, 198 + 2 * 16 + 8, nullptr, "3", 0.5, "2"},
    {"low-pass: 4kHz from the list", kLpfX, kLpfY, 198 + 3 * 16 + 8, nullptr, "4", 0.75, "3"},
    {"output: 6 typed into the field", kOutputX, kOutputY, 0, "6", "2", 30.0 / 48.0, "6.00dB"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    instance.host->calls.clear();
    DoubleClick(c.x, c.y);
    // The two presses' own gestures end before the prompt's answer begins one.
    EXPECT_TRUE(PumpUntil([&] {
      const Args& calls = instance.host->calls;
      return calls.size() >= 2 && calls.back() == "release " + c.id;
    }));
    Pump(100);
    instance.host->calls.clear();
    if (c.entryY)
      Click(c.x, c.entryY);
    else
    {
      for (const char* ch = c.typed; *ch; ++ch)
        Key(static_cast<KeySym>(*ch));
      Key(XK_Return);
    }
    EXPECT_TRUE(PumpUntil([&] { return instance.host->calls.size() >= 3; }));
    EXPECT_EQ(instance.host->calls, (Args{"touch " + c.id, "set " + c.id, "release " + c.id}))
      << "the answer is one gesture of its own";
    EXPECT_DOUBLE_EQ(instance.Normalized(c.id), c.normalized);
    EXPECT_EQ(instance.Text(c.id), c.text);
  }
  MoveTo(287, 5); // off every control, so that nothing is lit
  ExpectSnapshot({"--gain", "20dB", "--hpf", "70Hz", "--lpf", "4kHz", "--output", "6"});
}

TEST_F(ViewInWindow, ThePointerHidesDuringAKnobDragAndComesBackWhereItBegan)
{
  MoveTo(kGainX, kGainY);
  gPointerRequests.clear();
  Button(1, true);
  // 40 pixels up: one step of 35.
  for (int dy = 5; dy <= 40; dy += 5)
    MoveTo(kGainX, kGainY - dy);
  EXPECT_TRUE(PumpUntil([&] { return instance.Normalized("1") == 5.0 / 12.0; }));
  EXPECT_EQ(gPointerRequests, (std::vector<PointerRequest>{{true, EditorWindow()}})) << "hidden while dragging";
  EXPECT_DOUBLE_EQ(instance.Normalized("1"), 5.0 / 12.0);
  Button(1, false);
  EXPECT_TRUE(PumpUntil([&] { return gPointerRequests.size() >= 2; }));
  EXPECT_EQ(gPointerRequests, (std::vector<PointerRequest>{{true, EditorWindow()}, {false, EditorWindow()}}));
  EXPECT_EQ(Pointer(), std::make_pair(kGainX, kGainY)) << "shown again where the drag began";
  EXPECT_EQ(instance.host->calls.front(), "touch 1");
  EXPECT_EQ(instance.host->calls.back(), "release 1");
}

TEST_F(ViewInWindow, TheCornerHandleLightsUpShowsItsCursorAndScalesTheEditor)
{
  MoveTo(287, 5);
  const std::vector<unsigned long> before = CursorImage();
  ExpectSnapshot({});

  // Over the handle: its mouse-over colour in its corner, nowhere else, and the resize cursor.
  MoveTo(kHandleX, kHandleY);
  const Picture& plain = Snapshot({});
  EXPECT_TRUE(PumpUntil([&] { return Grab().Differences(plain, 555, 313, 575, 333) > 0; })) << "the handle stays dark";
  EXPECT_EQ(Grab().Differences(plain, 555, 313, 575, 333, true), 0);
  EXPECT_TRUE(PumpUntil([&] { return CursorImage() != before; })) << "the cursor did not change over the handle";
  const std::vector<unsigned long> resize = CursorImage();
  MoveTo(287, 5);
  EXPECT_TRUE(PumpUntil([&] { return CursorImage() != resize; })) << "the resize cursor stayed off the handle";
  ExpectSnapshot({});

  // Dragged to twice its distance from the top-left corner: draw scale 2, the host's window
  // and the editor's follow.
  MoveTo(kHandleX, kHandleY);
  Button(1, true);
  for (int i = 1; i <= 10; ++i)
    MoveTo(kHandleX + kHandleX * i / 10, kHandleY + kHandleY * i / 10);
  Button(1, false);
  ASSERT_TRUE(PumpUntil([&] { return SizeOf(EditorWindow()) == std::make_pair(1150, 666); }));
  ASSERT_FALSE(container->sizes.empty());
  EXPECT_EQ(container->sizes.back(), std::make_pair(1150, 666));
  EXPECT_EQ(SizeOf(container->parent), std::make_pair(1150, 666));
  MoveTo(287, 5);
  ExpectSnapshot({"--scale", "2"});

  // Closed and opened again: at the remembered size.
  Close();
  EXPECT_EQ(EditorWindow(), 0u);
  EXPECT_EQ(ViewSize(), std::make_pair(1150, 666));
  Open();
  EXPECT_EQ(SizeOf(EditorWindow()), std::make_pair(1150, 666));
  ExpectSnapshot({"--scale", "2"});

  // A double-click on the handle returns to 575 x 333.
  DoubleClick(1145, 661);
  ASSERT_TRUE(PumpUntil([&] { return SizeOf(EditorWindow()) == std::make_pair(575, 333); }));
  MoveTo(287, 5);
  ExpectSnapshot({});
}

TEST_F(ViewInWindow, AHostHighlightMarksTheControlsOfItsParameter)
{
  ExpectSnapshot({});
  const Picture& plain = Snapshot({});
  ASSERT_EQ(view->SetControlHighlightInfo("1", true, 2), AAX_SUCCESS);
  // Around the gain knob (120, 31 to 225, 136) and nowhere else.
  EXPECT_TRUE(PumpUntil([&] { return Grab().Differences(plain, 115, 26, 230, 141) > 0; })) << "no mark shows";
  EXPECT_EQ(Grab().Differences(plain, 115, 26, 230, 141, true), 0);
  ASSERT_EQ(view->SetControlHighlightInfo("1", false, 2), AAX_SUCCESS);
  ExpectSnapshot({});
}

TEST_F(ViewInWindow, AScreenFactorChangeAfterOpeningIsAdopted)
{
  container->dotsPerInch = 144.0;
  ASSERT_TRUE(PumpUntil([&] { return SizeOf(EditorWindow()) == std::make_pair(862, 499); }));
  EXPECT_EQ(container->sizes.back(), std::make_pair(862, 499));
  EXPECT_EQ(ViewSize(), std::make_pair(862, 499));
  ExpectSnapshot({"--screen-factor", "1.5"});
}

// Each test above opens and closes its own connection, and the next opens one at once. An X
// server started without -noreset resets itself when its last client leaves and refuses
// connections until it is back, so a test could fail at its first step for no fault of ours.
TEST(PrivateXServer, AcceptsAConnectionRightAfterTheLastOneClosed)
{
  for (int i = 0; i < 500; ++i)
  {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "connection " << i << " refused";
    XCloseDisplay(display);
  }
}

} // namespace
} // namespace moduletest

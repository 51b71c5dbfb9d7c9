/*
 * Builds the shared scaffolding for the graphics tests. A delegate is given parameters and an
 * editor factory for a small panel. On first use, PNG film strips are drawn with cairo into a
 * temporary folder owned by the process. A layout attaches those strips to counted knob and switch
 * controls. Pixel readers turn what the panel drew back into frame numbers. TestArt::Get must run
 * before any bitmap is loaded, and LayoutTestPanel calls it itself. The folder it records is
 * removed by a global gtest environment after all tests. FrameShown depends on WriteStrip's colour
 * code: red is 4k, green 0x80 and blue 0x40 in frame k.
 */
#include "GraphicsTestSupport.h"

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace gfxtest {

namespace {

// Handed to the IPlugAPIBase base by the TestPlugin constructor; its first entry is
// kNumTestParams, matching the indices that constructor initialises.
constexpr iplug::Config kTestConfig = {
  kNumTestParams, 1, "1-1 2-2", "GfxTest", "GfxTest", "Tests", 0x00010000,
  iplug::FourCharCode("GfxT"), iplug::FourCharCode("Test"), 0, false, false, false, true,
  iplug::kEffect, true, 575, 333, 287, 1150, 166, 666, false, "",
};

// A strip of n frames, each w x h pixels: a 10-pixel half-transparent rim around an opaque
// centre in the frame's colour code. The rim makes any drawing of a frame over an earlier
// one (without the background beneath) visible.
void WriteStrip(const std::string& path, int w, int h, int n)
{
  // All n frames are stacked vertically in one surface, so frame k covers rows (k-1)·h to k·h-1;
  // for GAIN, 13 frames of 210 rows make 2730 rows.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * n);
  cairo_t* cr = cairo_create(surface);
  for (int k = 1; k <= n; ++k)
  {
    // Only red carries the frame number: for k = 5 red is 20, so the centre reads 0xFF148040,
    // which FrameShown turns back into 20 / 4 = 5.
    const double r = 4.0 * k / 255.0, g = 128.0 / 255.0, b = 64.0 / 255.0;
    const double top = (k - 1) * h;
    // The rim is the whole frame at half alpha over the fresh, transparent surface; the centre
    // then covers all but a 10-pixel border of it.
    cairo_set_source_rgba(cr, r, g, b, 0.5);
    cairo_rectangle(cr, 0, top, w, h);
    cairo_fill(cr);
    // SOURCE writes the centre colour as given rather than blending it with the rim beneath; OVER
    // is restored so the next frame's rim is drawn like the first.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, 10, top + 10, w - 20, h - 20);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

void WriteSolid(const std::string& path, int w, int h, double r, double g, double b)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  // cairo_paint fills the whole surface with the opaque colour, with no rim, so these images carry
  // no frame code.
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

void LayoutTestPanel(IGraphics* g, TestPlugin& plug)
{
  // Get writes the art on its first call, so the layout can load the strips by absolute path.
  const TestArt& art = TestArt::Get();
  g->AttachCornerResizer(EUIResizerMode::Scale, false, IColor(10, 0, 0, 0), IColor(255, 0, 0, 0),
                         IColor(255, 0, 0, 0), 20.0f);
  g->AttachBackground(art.Name("BG").c_str());
  g->EnableMouseOver(true);
  g->EnableMultiTouch(true);
  g->AttachBubbleControl();
  g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");

  // Wraps the bubble action so tests can count, through plug.actionCalls, how often a control's
  // action ran.
  auto showBubble = [&plug](IControl* c) {
    ++plug.actionCalls;
    ShowBubbleVerticalActionFunc(c);
  };
  // Strips are requested under their plain .png names while the files on disk carry @2x; the frame
  // count must equal WriteStrip's n for that strip (2, 13, 61, 5, 2).
  auto bitmap = [&](const char* name, int frames) { return g->LoadBitmap(art.Name(name).c_str(), frames); };

  // The attach order after the background fixes the PanelControl indices: mic 1, gain 2, output 3,
  // highpass 4, oversampling 5. Only the mic switch gets no action function, so clicking it leaves
  // actionCalls and the bubble untouched.
  g->AttachControl(new CountedSwitch(42, 53, bitmap("MIC", 2), kMicPre), -1, "");
  g->AttachControl(new CountedKnob(120, 31, bitmap("GAIN", 13), kGain, EDirection::Vertical, 4.0))
    ->SetActionFunction(showBubble);
  g->AttachControl(new CountedKnob(343, 31, bitmap("OUT", 61), kOutput, EDirection::Vertical, 4.0))
    ->SetActionFunction(showBubble);
  g->AttachControl(new CountedKnob(120, 198, bitmap("FLT", 5), kHpf, EDirection::Vertical, 4.0))
    ->SetActionFunction(showBubble);
  g->AttachControl(new CountedSwitch(187, 311, bitmap("OVER", 2), kOversampling))->SetActionFunction(showBubble);
}

// Each test process draws its own art, when it needs it, into its own folder and removes it
// when done.
std::string gArtDirToRemove;

class ArtCleanup : public ::testing::Environment
{
public:
  // Runs once after all tests; the error_code overload keeps a failed removal from throwing, and
  // an empty path means no test asked for art.
  void TearDown() override
  {
    std::error_code ec;
    if (!gArtDirToRemove.empty())
      std::filesystem::remove_all(gArtDirToRemove, ec);
  }
};
::testing::Environment* const gArtCleanup = ::testing::AddGlobalTestEnvironment(new ArtCleanup);

} // namespace

const TestArt& TestArt::Get()
{
  // A function-local static, so the folder and files are made once per process on the first call;
  // the process id in the name keeps concurrent test processes from sharing or deleting each
  // other's art.
  static const TestArt art = [] {
    TestArt a;
    a.dir = (std::filesystem::temp_directory_path() / ("corvale_gfx_art_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(a.dir);
    gArtDirToRemove = a.dir;
    // Every strip is written at double size with the @2x suffix; this 1150 x 666 background loads
    // as 575 x 333 at scale 2.
    WriteSolid(a.dir + "/BG@2x.png", 1150, 666, 20 / 255.0, 30 / 255.0, 40 / 255.0);
    WriteStrip(a.dir + "/MIC@2x.png", 60, 120, 2);
    WriteStrip(a.dir + "/GAIN@2x.png", 210, 210, 13);
    WriteStrip(a.dir + "/OUT@2x.png", 210, 210, 61);
    WriteStrip(a.dir + "/FLT@2x.png", 210, 210, 5);
    // OVER frames are 392 x 42 pixels, which the bitmap tests expect as 196 x 21 per frame at
    // scale 2.
    WriteStrip(a.dir + "/OVER@2x.png", 392, 42, 2);
    // Art at two scales, to see which one a screen factor picks.
    WriteSolid(a.dir + "/DUAL.png", 50, 40, 1, 0, 0);
    // Red at 1x and blue at 2x, both 50 x 40 once divided by their scale, so only the colour tells
    // which file was picked.
    WriteSolid(a.dir + "/DUAL@2x.png", 100, 80, 0, 0, 1);
    // A PNG under an extension the decoder refuses, and junk under one it accepts.
    WriteSolid(a.dir + "/BROKEN.bmp", 4, 4, 0, 0, 0);
    // The copy means the scale-2 lookup also finds the same undecodable file.
    std::filesystem::copy_file(a.dir + "/BROKEN.bmp", a.dir + "/BROKEN@2x.bmp");
    // Plain text under a PNG name, so loading must fail on the content rather than on the
    // extension.
    FILE* f = std::fopen((a.dir + "/JUNK@2x.png").c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);
    return a;
  }();
  return art;
}

TestPlugin::TestPlugin() : iplug::IPlugAPIBase(kTestConfig)
{
  using iplug::IParam;
  IParam& gain = *GetParam(kGain);
  // Default 4 is the index of "0dB", so the gain knob opens on frame 5 of 13.
  gain.InitInt("Gain", 4, 0, 12);
  const char* gainTexts[] = {"-20dB", "-15dB", "-10dB", "-5dB", "0dB", "5dB", "10dB",
                             "15dB",  "20dB",  "25dB",  "30dB", "35dB", "40dB"};
  for (int i = 0; i <= 12; ++i)
    gain.SetDisplayText(i, gainTexts[i]);

  // A 48 dB span: a hundredth of it is the 0.48 dB the wheel tests expect, and 61 frames leave 60
  // gaps of 0.8 dB.
  GetParam(kOutput)->InitDouble("Output", 0.0, -24.0, 24.0, 0.1, "dB");

  IParam& hpf = *GetParam(kHpf);
  hpf.InitInt("Highpass Filter", 0, 0, 4);
  const char* hpfTexts[] = {"OFF", "45Hz", "70Hz", "160Hz", "360Hz"};
  for (int i = 0; i <= 4; ++i)
    hpf.SetDisplayText(i, hpfTexts[i]);

  GetParam(kMicPre)->InitInt("Mic Pre", 0, 0, 1);
  IParam& over = *GetParam(kOversampling);
  over.InitInt("Oversampling", 0, 0, 1);
  over.SetDisplayText(0, "Oversampling Off");
  over.SetDisplayText(1, "Oversampling On");

  // Both lambdas capture this delegate, so the layout's bubble action counts into it and the
  // editor is built at 575 x 333 with 60 frames per second.
  mMakeGraphicsFunc = [this]() { return MakeGraphics(*this, 575, 333, 60, 1.0f); };
  mLayoutFunc = [this](IGraphics* g) { LayoutTestPanel(g, *this); };
}

// Only records the call; the base version is not invoked.
void TestPlugin::BeginInformHostOfParamChange(int paramIdx)
{
  gestures.push_back("begin " + std::to_string(paramIdx));
}

// Records the call, then forwards to the base class, unlike the begin and end hooks.
void TestPlugin::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  gestures.push_back("value " + std::to_string(paramIdx));
  iplug::IPlugAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}

void TestPlugin::EndInformHostOfParamChange(int paramIdx)
{
  gestures.push_back("end " + std::to_string(paramIdx));
}

uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
  // The flush puts drawing still pending in cairo into the pixel buffer before it is read.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  // ARGB32 stores each pixel as one native-endian 32-bit word, with rows stride bytes apart, so
  // alpha lands in the top byte; x and y must lie inside the surface.
  std::memcpy(&pixel, data + y * stride + 4 * x, 4);
  return pixel;
}

bool SamePixels(cairo_surface_t* a, cairo_surface_t* b)
{
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  // Surfaces of different sizes count as different before any pixel is compared.
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
    return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y))
        return false;
  return true;
}

void EditorTest::Open(double dpi)
{
  // If the editor is null, ASSERT_NE returns from Open, leaving ui null and no window attached.
  ui = plug.OpenEditor(iplug::EditorHostWindow{dpi});
  ASSERT_NE(ui, nullptr);
  // Attaches the fake window so cursor changes, menus and text prompts are recorded instead of
  // shown.
  ui->SetWindow(&window);
}

int EditorTest::FrameShown(IControl* c)
{
  // The tick comes first so the panel draws its latest values into the draw target.
  ui->Tick();
  const IRECT& r = c->GetRECT();
  // Samples the centre of the control's rectangle, converted to draw-target pixels by Screen,
  // which falls inside the opaque part of the frame.
  const uint32_t p = PixelAt(ui->GetDrawTarget(), static_cast<int>(Screen(r.MW())), static_cast<int>(Screen(r.MH())));
  // The mask keeps alpha, green and blue; any other pixel, such as the background or a rim, gives
  // -1.
  if ((p & 0xFF00FFFFu) != 0xFF008040u)
    return -1;
  // Red divided by 4 is the frame: 0xFF7C8040 has red 124, frame 31.
  return static_cast<int>((p >> 16) & 0xFF) / 4;
}

} // namespace gfxtest

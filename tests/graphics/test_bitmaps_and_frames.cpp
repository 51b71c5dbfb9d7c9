// Which frame a value shows, what a bitmap handle reports, the cache, and the layout's list.
#include "GraphicsTestSupport.h"

#include "platform/graphics/BitmapDrawing.h"
#include "platform/resources/Resources.h"

namespace gfxtest {
namespace {

TEST(FrameForValue, RoundsToTheNearestFrameAndStaysInRange)
{
  struct Case
  {
    double v;
    int n, frame;
  } cases[] = {
    {0.0, 13, 1},      {4.0 / 12, 13, 5},  {1.0, 13, 13},  {0.5, 2, 2},     {0.49, 2, 1},
    {0.0, 2, 1},       {1.0, 2, 2},        {0.7, 1, 1},    {-0.3, 13, 1},   {1.7, 13, 13},
    {1.0 / 48, 5, 1},  {0.125, 5, 2},      {0.0, 61, 1},   {0.5, 61, 31},   {1.0, 61, 61},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameForValue(c.v, c.n), c.frame) << "v=" << c.v << " N=" << c.n;
}

// Output spans 48 dB over 60 frame gaps of 0.8 dB each, so the change comes half way, at 0.4 dB.
// That value normalises to 24.4/48; times 60 it is 30.5, which rounds up to frame 32. 0.39 dB
// gives about 30.49 and frame 31, and -23.7 dB is 0.375 of a gap, staying on frame 1.
TEST(FrameForValue, OutputKnobShowsOneFramePerEightTenthsOfADecibel)
{
  TestPlugin plug;
  const iplug::IParam& output = *plug.GetParam(kOutput);
  const struct
  {
    double dB;
    int frame;
  } cases[] = {{-24.0, 1}, {0.0, 31}, {0.39, 31}, {0.4, 32}, {24.0, 61}, {-23.5, 2}, {-23.7, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(FrameForValue(output.ToNormalized(c.dB), 61), c.frame) << c.dB << " dB";
}

TEST_F(EditorTest, LayoutKeepsBackgroundFirstAndResizerAndBubbleApart)
{
  ASSERT_EQ(ui->NControls(), kNumPanelControls);
  EXPECT_EQ(Ctl(kBackgroundCtl)->GetRECT(), IRECT(0, 0, 575, 333));
  EXPECT_EQ(Ctl(kBackgroundCtl)->GetParamIdx(), kNoParameter);
  // Control sizes come from one frame at scale 1: the 30 x 60 mic frame placed at 42,53 reaches
  // 72,113, gain is 105 x 105 and oversampling 196 x 21.
  EXPECT_EQ(Ctl(kMicCtl)->GetRECT(), IRECT(42, 53, 72, 113));
  EXPECT_EQ(Ctl(kGainCtl)->GetRECT(), IRECT(120, 31, 225, 136));
  EXPECT_EQ(Ctl(kOversamplingCtl)->GetRECT(), IRECT(187, 311, 383, 332));
  EXPECT_EQ(Ctl(kGainCtl)->GetTag(), kNoTag);
  ASSERT_NE(ui->GetCornerResizer(), nullptr);
  ASSERT_NE(ui->GetBubbleControl(), nullptr);
  // The resizer and the bubble are attached but must not take a place in the indexed list.
  for (int i = 0; i < ui->NControls(); ++i)
  {
    EXPECT_NE(Ctl(i), static_cast<IControl*>(ui->GetCornerResizer()));
    EXPECT_NE(Ctl(i), static_cast<IControl*>(ui->GetBubbleControl()));
  }
  EXPECT_TRUE(ui->MouseOverEnabled());
  EXPECT_FALSE(ui->MultiTouchEnabled());
  EXPECT_EQ(ui->GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(ui->GetLayoutOnResize());
}

TEST_F(EditorTest, DefaultValuesShowTheirFrames)
{
  // Gain index 4 of 12 is frame 5 and 0 dB output is the middle frame 31; the other three sit at 0
  // and show frame 1.
  EXPECT_EQ(FrameShown(Ctl(kGainCtl)), 5);
  EXPECT_EQ(FrameShown(Ctl(kOutputCtl)), 31);
  EXPECT_EQ(FrameShown(Ctl(kHpfCtl)), 1);
  EXPECT_EQ(FrameShown(Ctl(kMicCtl)), 1);
  EXPECT_EQ(FrameShown(Ctl(kOversamplingCtl)), 1);
}

// The right frame must be cut out of the strip at every draw scale and screen factor.
TEST_F(EditorTest, DrawsTheValuesFrameAtEveryScale)
{
  const struct
  {
    double dpi;
    float drawScale;
    double dB;
    int frame;
  } cases[] = {{96, 1.0f, 0.4, 32}, {96, 2.0f, -24.0, 1}, {144, 1.0f, 24.0, 61}, {96, 0.5f, 0.39, 31}, {192, 1.3f, -12.0, 16}};
  for (const auto& c : cases)
  {
    // Resizing and the DPI change come before the value, so each case reads the frame drawn at the
    // new scale; -12 dB is a quarter of the range, 15 gaps, so frame 16.
    ui->SetWindowDPI(c.dpi);
    ui->Resize(575, 333, c.drawScale);
    ui->SetControlValueFromDelegate(kOutput, plug.GetParam(kOutput)->ToNormalized(c.dB));
    EXPECT_EQ(FrameShown(Ctl(kOutputCtl)), c.frame) << c.dpi << " dpi, scale " << c.drawScale << ", " << c.dB << " dB";
  }
}

TEST_F(EditorTest, BitmapHandleReportsUnscaledSizeAndFrames)
{
  const TestArt& art = TestArt::Get();
  const struct
  {
    const char* name;
    int frames, w, h, fw, fh;
  } cases[] = {
    {"GAIN", 13, 105, 1365, 105, 105},
    {"OUT", 61, 105, 6405, 105, 105},
    {"OVER", 2, 196, 42, 196, 21},
    {"BG", 1, 575, 333, 575, 333},
  };
  // W and H are the file's pixels divided by 2, and FH is H over the frame count: OUT has 12810
  // rows, 6405 unscaled, 105 per frame. The reported resource name is the one requested, without
  // @2x.
  for (const auto& c : cases)
  {
    const IBitmap bitmap = ui->LoadBitmap(art.Name(c.name).c_str(), c.frames);
    ASSERT_TRUE(bitmap.IsValid()) << c.name;
    EXPECT_EQ(bitmap.GetScale(), 2) << c.name;
    EXPECT_EQ(bitmap.W(), c.w) << c.name;
    EXPECT_EQ(bitmap.H(), c.h) << c.name;
    EXPECT_EQ(bitmap.N(), c.frames) << c.name;
    EXPECT_EQ(bitmap.FW(), c.fw) << c.name;
    EXPECT_EQ(bitmap.FH(), c.fh) << c.name;
    EXPECT_EQ(bitmap.GetResourceName(), art.Name(c.name));
  }
}

TEST_F(EditorTest, UnfoundOrUndecodableBitmapGivesAnEmptyHandle)
{
  const TestArt& art = TestArt::Get();
  // Three failures: no file at all, a PNG under .bmp, and text under .png found through its @2x
  // name; each must give an empty handle with zero frames and size.
  for (const std::string& name : {art.Name("MISSING"), art.dir + "/BROKEN.bmp", art.Name("JUNK")})
  {
    const IBitmap bitmap = ui->LoadBitmap(name.c_str(), 2);
    EXPECT_FALSE(bitmap.IsValid()) << name;
    EXPECT_EQ(bitmap.N(), 0) << name;
    EXPECT_EQ(bitmap.W(), 0) << name;
    EXPECT_EQ(bitmap.H(), 0) << name;
  }
}

TEST_F(EditorTest, LoadingTheSameBitmapAgainDecodesItOnce)
{
  const std::string name = TestArt::Get().Name("DUAL");
  const int before = ui->NumBitmapsDecoded();
  // The fourth argument asks for scale 2, as the next test shows; the second load must reuse the
  // decoded image and share its API bitmap.
  const IBitmap first = ui->LoadBitmap(name.c_str(), 1, false, 2);
  const IBitmap second = ui->LoadBitmap(name.c_str(), 1, false, 2);
  EXPECT_EQ(ui->NumBitmapsDecoded(), before + 1);
  EXPECT_EQ(first.GetAPIBitmap(), second.GetAPIBitmap());
}

TEST_F(EditorTest, AutomaticTargetScaleIsTheScreenFactorRoundedUp)
{
  const std::string name = TestArt::Get().Name("DUAL");
  // At 96 dpi the factor is 1, which picks the 1x DUAL.png.
  EXPECT_EQ(ui->LoadBitmap(name.c_str()).GetScale(), 1);
  EXPECT_EQ(ui->LoadBitmap(name.c_str(), 1, false, 2).GetScale(), 2);

  ui->SetWindowDPI(120); // factor 1.25
  ui->Tick();
  const IBitmap bitmap = ui->LoadBitmap(name.c_str());
  EXPECT_EQ(bitmap.GetScale(), 2);
  EXPECT_EQ(bitmap.W(), 50);
  EXPECT_EQ(bitmap.H(), 40);
}

// The module's own art and font, through the embedded table.
TEST_F(EditorTest, EmbeddedArtAndFontAreFound)
{
  // The embedded table is probed under the upper-case scale-2 name; the cases below show that
  // lower-case names also resolve.
  if (!iplug::FindResource("BG@2X.PNG", "PNG"))
    GTEST_SKIP() << "no embedded art in this build";
  const struct
  {
    const char* name;
    int frames, w, h, fh;
  } cases[] = {
    {"BG.png", 1, 575, 333, 333},  {"bg.png", 1, 575, 333, 333},    {"PWR.png", 2, 33, 124, 62},
    {"MIC.png", 2, 30, 120, 60},   {"GAIN.png", 13, 105, 1365, 105}, {"OUT.png", 61, 105, 6405, 105},
    {"FLT.png", 5, 105, 525, 105}, {"OVER.png", 2, 196, 42, 21},
  };
  for (const auto& c : cases)
  {
    const IBitmap bitmap = ui->LoadBitmap(c.name, c.frames);
    ASSERT_TRUE(bitmap.IsValid()) << c.name;
    EXPECT_EQ(bitmap.GetScale(), 2) << c.name;
    EXPECT_EQ(bitmap.W(), c.w) << c.name;
    EXPECT_EQ(bitmap.H(), c.h) << c.name;
    EXPECT_EQ(bitmap.FH(), c.fh) << c.name;
  }
  // PWR was already decoded at scale 2 in the loop above, so both of these loads must come from
  // the cache.
  const int decoded = ui->NumBitmapsDecoded();
  ui->LoadBitmap("PWR.png", 2, false, 2);
  ui->LoadBitmap("PWR.png", 2, false, 2);
  EXPECT_EQ(ui->NumBitmapsDecoded(), decoded);

  // Roboto was loaded by the layout, and loading it again still succeeds; a missing font fails and
  // is not registered under its name.
  EXPECT_TRUE(ui->LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_FALSE(ui->LoadFont("Missing", "NoSuchFont.ttf"));
  EXPECT_EQ(ui->GetFonts().Find("Missing"), nullptr);
}

} // namespace
} // namespace gfxtest

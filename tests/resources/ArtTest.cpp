// What the stored art shows, checked where a few pixels tell: each knob frame's pointer at the
// angle of its value step, the panel's scale dots at the same angles around each knob's centre,
// the switches' off and on frames, and the panel's colour and seam.
#include "PngImage.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

RgbaImage Load(const char* resourceName)
{
  const iplug::EmbeddedResource* r = iplug::FindResource(resourceName, "PNG");
  if (!r)
    return {};
  return DecodePng({r->data, r->data + r->size});
}

// Degrees clockwise from twelve o'clock of an offset in image coordinates (y down).
double ClockDegrees(double dx, double dy) { return std::atan2(dx, -dy) * 180 / kPi; }
double AngleBetween(double a, double b) { return std::remainder(a - b, 360.0); }

// A knob's travel: frame k points at first + (k - 1) * step degrees, clockwise from twelve.
struct Travel
{
  const char* resourceName;
  int frames;
  double firstDeg, stepDeg;
  double Degrees(int frame) const { return firstDeg + (frame - 1) * stepDeg; }
};

const Travel kGain{"GAIN@2X.PNG", 13, -90, 15};  // nine o'clock to three o'clock
const Travel kOutput{"OUT@2X.PNG", 61, -150, 5}; // seven o'clock over twelve to five o'clock
const Travel kFilter{"FLT@2X.PNG", 5, -60, 30};  // ten o'clock to two o'clock

// The pointer is the only near-white part of a knob.
bool PointerLike(const unsigned char* p)
{
  const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
  return p[3] == 255 && lo > 215 && hi - lo < 45;
}

bool Ink(const RgbaImage& image, int x, int y) { return image.Luma(x, y) > 150; }

} // namespace

TEST(KnobArt, PointerOfEachFrameLiesAtItsStepAngle)
{
  for (const Travel& travel : {kGain, kOutput, kFilter})
  {
    SCOPED_TRACE(travel.resourceName);
    const RgbaImage strip = Load(travel.resourceName);
    ASSERT_EQ(strip.width, 210);
    ASSERT_EQ(strip.height, 210 * travel.frames);
    for (int k = 1; k <= travel.frames; ++k)
    {
      const int top = (k - 1) * 210;
      const double expected = travel.Degrees(k);
      double sumX = 0, sumY = 0;
      int count = 0, strays = 0;
      for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 210; ++x)
        {
          const double dx = x + 0.5 - 105, dy = y + 0.5 - 105;
          const double r = std::hypot(dx, dy);
          if (r < 15 || r > 80 || !PointerLike(strip.At(x, top + y)))
            continue;
          sumX += dx;
          sumY += dy;
          ++count;
          strays += std::abs(AngleBetween(ClockDegrees(dx, dy), expected)) > 20;
        }
      ASSERT_GT(count, 40) << "frame " << k << " shows no pointer";
      EXPECT_NEAR(AngleBetween(ClockDegrees(sumX, sumY), expected), 0, 2.0) << "frame " << k;
      EXPECT_LE(strays, count / 20) << "frame " << k << ": light pixels away from the pointer";
    }
  }
}

// The dots printed around each knob's position sit at the pointer's angles, one per step and
// none outside the travel.
TEST(PanelArt, ScaleDotsLineUpWithThePointerSteps)
{
  const RgbaImage panel = Load("BG@2X.PNG");
  ASSERT_EQ(panel.width, 1150);
  struct Scale
  {
    const char* knob;
    Travel travel;
    double cx, cy; // the knob rectangle's centre in panel pixels at scale 2
  };
  const Scale scales[] = {
    {"gain", kGain, 345, 167}, {"output", kOutput, 791, 167}, {"high-pass", kFilter, 345, 501},
    {"low-pass", kFilter, 791, 501},
  };
  for (const Scale& s : scales)
  {
    SCOPED_TRACE(s.knob);
    const Travel& t = s.travel;
    std::vector<double> sumAngle(t.frames, 0);
    std::vector<int> count(t.frames, 0);
    int outside = 0;
    // Between the knob's rim and the labels: 36 … 46.5 panel pixels from the centre.
    for (int y = static_cast<int>(s.cy) - 94; y <= static_cast<int>(s.cy) + 94; ++y)
      for (int x = static_cast<int>(s.cx) - 94; x <= static_cast<int>(s.cx) + 94; ++x)
      {
        const double dx = x + 0.5 - s.cx, dy = y + 0.5 - s.cy;
        const double r = std::hypot(dx, dy);
        if (r < 72 || r > 93 || !Ink(panel, x, y))
          continue;
        const double angle = ClockDegrees(dx, dy);
        // Turned clockwise from the first step's angle, 0 … 360 (less half a step).
        double turned = std::fmod(angle - t.firstDeg + 720.0, 360.0);
        if (turned >= 360 - t.stepDeg / 2)
          turned -= 360;
        const int k = static_cast<int>(std::lround(turned / t.stepDeg)) + 1;
        if (k < 1 || k > t.frames || std::abs(AngleBetween(angle, t.Degrees(k))) > t.stepDeg / 2)
        {
          ++outside;
          continue;
        }
        sumAngle[k - 1] += AngleBetween(angle, t.Degrees(k));
        ++count[k - 1];
      }
    EXPECT_EQ(outside, 0) << "ink outside the knob's travel";
    for (int k = 1; k <= t.frames; ++k)
    {
      ASSERT_GT(count[k - 1], 0) << "no dot for step " << k;
      EXPECT_NEAR(sumAngle[k - 1] / count[k - 1], 0, 1.0) << "dot of step " << k << " is off its angle";
    }
  }
}

TEST(PanelArt, DarkBlueGreyWithASeamAtMidHeight)
{
  const RgbaImage panel = Load("BG@2X.PNG");
  ASSERT_EQ(panel.height, 666);
  auto rowMean = [&](int y, int channel) {
    double sum = 0;
    for (int x = 0; x < panel.width; ++x)
      sum += channel < 0 ? panel.Luma(x, y) : panel.At(x, y)[channel];
    return sum / panel.width;
  };
  for (int y : {20, 300, 360, 640})
  {
    EXPECT_GT(rowMean(y, -1), 25) << "row " << y;
    EXPECT_LT(rowMean(y, -1), 90) << "row " << y;
    EXPECT_GT(rowMean(y, 2), rowMean(y, 0) + 5) << "row " << y << " is not blue-grey";
  }
  double darkest = 255;
  for (int y = 328; y <= 338; ++y)
    darkest = std::min(darkest, rowMean(y, -1));
  EXPECT_LT(darkest, std::min(rowMean(320, -1), rowMean(346, -1)) - 20) << "no seam between the sections";
}

// Off is a dark grey cap, on a lit cream one.
TEST(SwitchArt, OnFrameIsALitCreamCapOffADarkGreyOne)
{
  for (const char* name : {"PWR@2X.PNG", "MIC@2X.PNG", "PHS@2X.PNG"})
  {
    SCOPED_TRACE(name);
    const RgbaImage strip = Load(name);
    ASSERT_GT(strip.width, 0);
    const int h = strip.height / 2;
    double mean[2][3] = {};
    for (int frame = 0; frame < 2; ++frame)
    {
      int n = 0;
      // The cap's middle, left and right of the caption.
      for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x : {strip.width / 2 - 9, strip.width / 2 + 9})
        {
          const unsigned char* p = strip.At(x, frame * h + y);
          ASSERT_EQ(p[3], 255) << "the cap must be opaque at (" << x << ", " << y << ")";
          for (int c = 0; c < 3; ++c)
            mean[frame][c] += p[c];
          ++n;
        }
      for (double& m : mean[frame])
        m /= n;
    }
    const auto luma = [](const double* m) { return 0.299 * m[0] + 0.587 * m[1] + 0.114 * m[2]; };
    EXPECT_LT(luma(mean[0]), 110) << "off is dark";
    EXPECT_LT(std::abs(mean[0][0] - mean[0][2]), 20) << "off is grey";
    EXPECT_GT(luma(mean[1]), 200) << "on is lit";
    EXPECT_GT(mean[1][0], mean[1][2] + 15) << "on is cream, not white";
  }
}

TEST(SwitchArt, WordmarkIsLightGreyOffAndRedOn)
{
  const RgbaImage strip = Load("OVER@2X.PNG");
  ASSERT_EQ(strip.width, 392);
  const int h = strip.height / 2;
  for (int frame = 0; frame < 2; ++frame)
  {
    double sum[3] = {};
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < strip.width; ++x)
      {
        const unsigned char* p = strip.At(x, frame * h + y);
        if (p[3] < 250)
          continue;
        for (int c = 0; c < 3; ++c)
          sum[c] += p[c];
        ++n;
      }
    ASSERT_GT(n, 500) << "frame " << frame + 1 << " shows no lettering";
    const double r = sum[0] / n, g = sum[1] / n, b = sum[2] / n;
    if (frame == 0)
    {
      EXPECT_GT(0.299 * r + 0.587 * g + 0.114 * b, 150);
      EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 25) << "grey";
    }
    else
    {
      EXPECT_GT(r, 180);
      EXPECT_GT(r - g, 100) << "red";
      EXPECT_GT(r - b, 100) << "red";
    }
  }
}

// The background: two brushed-metal plates (preamp above, filters below) with everything that
// is printed on them. The scales are drawn from the same travel and centre as the knob strips,
// so each dot sits exactly where the pointer of its step points.
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

namespace {

constexpr Rgba kInk = Hex(0xe2e6ea);       // scales and captions
constexpr Rgba kInkDim = Hex(0x9aa5b1);    // module captions and units
constexpr Rgba kPlateTop = Hex(0x3a4350);  // plate colour just below its top edge
constexpr Rgba kPlateBottom = Hex(0x2a313b);
constexpr double kLabelSize = 8.8;
constexpr double kCaptionSize = 8.5;
constexpr double kCaptionBaseline = 151; // GAIN and OUTPUT
constexpr double kModuleCaptionX = 17;

// ---------------------------------------------------------------------------------------------
// Metal

uint32_t Hash(uint32_t x)
{
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  x ^= x >> 16;
  return x;
}
double Noise(uint32_t a, uint32_t b) { return Hash(a * 0x9e3779b1u ^ Hash(b + 0x632be5abu)) / 4294967295.0 - 0.5; }

// Smooth noise along a row, so each row carries long faint streaks like brushed aluminium.
double Streak(int row, double x)
{
  const double t = x / 37.0;
  const int i = static_cast<int>(std::floor(t));
  const double f = t - i, s = f * f * (3 - 2 * f);
  return Noise(static_cast<uint32_t>(row), static_cast<uint32_t>(i)) * (1 - s) +
         Noise(static_cast<uint32_t>(row), static_cast<uint32_t>(i + 1)) * s;
}

void PaintMetal(cairo_surface_t* surface)
{
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const double seam = kSeamY * kScale;
  for (int py = 0; py < h; ++py)
  {
    // Each plate is lit from above: lightest just under its top edge.
    const double plateTop = py < seam ? 0 : seam;
    const double plateHeight = py < seam ? seam : h - seam;
    const double v = (py - plateTop) / plateHeight;
    const Rgba base = Mix(kPlateTop, kPlateBottom, std::pow(v, 0.8));
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(py) * stride);
    for (int px = 0; px < w; ++px)
    {
      // A faint sheen across the width, long streaks and fine grain.
      const double sheen = 0.012 * std::cos((px / static_cast<double>(w) - 0.35) * kPi * 1.4);
      const double streak = 0.022 * Streak(py, px) + 0.010 * Streak(py / 3 + 7919, px * 0.25);
      const double grain = 0.012 * Noise(static_cast<uint32_t>(px), static_cast<uint32_t>(py) + 104729u);
      const double d = sheen + streak + grain;
      auto byte = [&](double c) { return static_cast<uint32_t>(std::lround(std::clamp(c + d, 0.0, 1.0) * 255)); };
      row[px] = 0xff000000u | (byte(base.r) << 16) | (byte(base.g) << 8) | byte(base.b);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// A band across the whole panel, for the plates' edges and the seam between them.
void HorizontalLine(cairo_t* cr, double y, double height, const Rgba& colour)
{
  cairo_rectangle(cr, 0, y, kPanel.Width(), height);
  SetColour(cr, colour);
  cairo_fill(cr);
}

void DrawEdgesAndSeam(cairo_t* cr)
{
  // Outer edges of the two plates: lit top edges, shaded bottom edges.
  HorizontalLine(cr, 0, 0.6, Hex(0x7d8894, 0.9));
  HorizontalLine(cr, 0.6, 0.6, Hex(0x5a6470, 0.5));
  HorizontalLine(cr, kPanel.bottom - 1, 1, Hex(0x0b0d10, 0.8));
  cairo_rectangle(cr, 0, 0, 0.6, kPanel.bottom);
  cairo_rectangle(cr, kPanel.right - 0.6, 0, 0.6, kPanel.bottom);
  SetColour(cr, Hex(0x000000, 0.35));
  cairo_fill(cr);

  // The seam: the upper plate's edge falls into shadow, a dark gap, the lower plate's lit edge.
  HorizontalLine(cr, kSeamY - 2.0, 1.0, Hex(0x000000, 0.18));
  HorizontalLine(cr, kSeamY - 1.0, 0.6, Hex(0x000000, 0.45));
  HorizontalLine(cr, kSeamY - 0.4, 1.0, Hex(0x0a0c0f, 1));
  HorizontalLine(cr, kSeamY + 0.6, 0.6, Hex(0x7d8894, 0.9));
  HorizontalLine(cr, kSeamY + 1.2, 0.6, Hex(0x5a6470, 0.45));
}

// A panel screw with a hexagon socket, turned by socketDeg so that no two look alike.
void DrawScrew(cairo_t* cr, double x, double y, double socketDeg)
{
  constexpr double r = 3.4;
  auto head = [&](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, x, y, r, 0, 2 * kPi);
  };
  SoftShape(cr, head, 0, 0.7, 0.6, Hex(0x000000, 0.7));
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - r, 0, y + r);
  AddStop(p, 0, Hex(0xaab2bb));
  AddStop(p, 1, Hex(0x4b525b));
  head(cr);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);

  // A hexagon socket, its lower walls catching the light.
  const double s = 1.45;
  auto socket = [&](double dx, double dy) {
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i)
    {
      const double a = (socketDeg + 60.0 * i) * kPi / 180;
      cairo_line_to(cr, x + dx + s * std::cos(a), y + dy + s * std::sin(a));
    }
    cairo_close_path(cr);
  };
  socket(0, 0.25);
  SetColour(cr, Hex(0xc4ccd5, 0.8));
  cairo_fill(cr);
  socket(0, 0);
  SetColour(cr, Hex(0x1a1e23));
  cairo_fill(cr);
}

// A recess the switch cap stands in: shaded along its top wall, lit along its bottom lip.
void DrawSlot(cairo_t* cr, const Rect& rect)
{
  const double inset = 1.2, radius = 3;
  const double x = rect.left + inset, y = rect.top + inset, w = rect.Width() - 2 * inset, h = rect.Height() - 2 * inset;
  cairo_pattern_t* floor = cairo_pattern_create_linear(0, y, 0, y + h);
  AddStop(floor, 0, Hex(0x07090b));
  AddStop(floor, 1, Hex(0x161a20));
  RoundedRect(cr, x, y, w, h, radius);
  cairo_set_source(cr, floor);
  cairo_fill(cr);
  cairo_pattern_destroy(floor);

  cairo_pattern_t* lip = cairo_pattern_create_linear(0, y - 0.5, 0, y + h + 0.5);
  AddStop(lip, 0, Hex(0x000000, 0.6));
  AddStop(lip, 0.5, Hex(0x000000, 0.1));
  AddStop(lip, 0.97, Hex(0x8d99a6, 0.75));
  RoundedRect(cr, x - 0.35, y - 0.35, w + 0.7, h + 0.7, radius + 0.35);
  cairo_set_line_width(cr, 0.7);
  cairo_set_source(cr, lip);
  cairo_stroke(cr);
  cairo_pattern_destroy(lip);
}

// ---------------------------------------------------------------------------------------------
// Scales

void Dot(cairo_t* cr, double x, double y, double r)
{
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  SetColour(cr, kInk);
  cairo_fill(cr);
}

// A label outside the dot line at a clock angle, its nearest edge kScaleLabelGap from the dots.
void RadialLabel(cairo_t* cr, double cx, double cy, double deg, const std::string& text, double size = kLabelSize)
{
  const TextBox box = MeasureText(cr, Face::Medium, size, text);
  const double reach = std::abs(ClockX(deg)) * box.inkWidth / 2 + std::abs(ClockY(deg)) * box.inkHeight / 2;
  const double r = kScaleDotRadius + kScaleLabelGap + reach;
  ShowText(cr, Face::Medium, size, text, cx + r * ClockX(deg), cy + r * ClockY(deg), Anchor::InkCentre, kInk);
}

struct ScaleMark
{
  int frame;
  const char* label; // nullptr: a dot only
};

void DrawScale(cairo_t* cr, const Rect& knob, const KnobTravel& travel, double dotRadius, double labelledDotRadius,
               const std::vector<ScaleMark>& labels)
{
  const double cx = knob.CentreX(), cy = knob.CentreY();
  for (int k = 1; k <= travel.frames; ++k)
  {
    bool labelled = false;
    for (const ScaleMark& m : labels)
      labelled |= m.frame == k;
    const double deg = travel.Degrees(k);
    Dot(cr, cx + kScaleDotRadius * ClockX(deg), cy + kScaleDotRadius * ClockY(deg),
        labelled ? labelledDotRadius : dotRadius);
  }
  for (const ScaleMark& m : labels)
    if (m.label)
      RadialLabel(cr, cx, cy, travel.Degrees(m.frame), m.label);
}

// Scales print the typographic minus (U+2212), which is as wide as a digit and sits at its height.
void DrawGainScale(cairo_t* cr)
{
  DrawScale(cr, kGainRect, kGainTravel, 0.9, 1.45,
            {{1, "\u2212" "20"}, {3, "\u2212" "10"}, {5, "0"}, {7, "10"}, {9, "20"}, {11, "30"}, {13, "40"}});
}

void DrawOutputScale(cairo_t* cr)
{
  // 61 fine dots, the two ends and the centre marked larger, ±12 dB a little larger.
  DrawScale(cr, kOutputRect, kOutputTravel, 0.62, 1.45, {{1, "24"}, {31, nullptr}, {61, "24"}});
  const double cx = kOutputRect.CentreX(), cy = kOutputRect.CentreY();
  for (int k : {16, 46})
  {
    const double deg = kOutputTravel.Degrees(k);
    Dot(cr, cx + kScaleDotRadius * ClockX(deg), cy + kScaleDotRadius * ClockY(deg), 1.0);
  }
  RadialLabel(cr, cx, cy, 0, "0");
  RadialLabel(cr, cx, cy, -24, "\u2212", 10.5);
  RadialLabel(cr, cx, cy, 24, "+", 10.5);
}

// The slope of a filter: a rising shoulder for the high-pass, a falling one for the low-pass.
constexpr double kSlopeWidth = 20, kSlopeHeight = 8;
static_assert(kHighPassRect.CentreX() + kSlopeWidth / 2 + 1 < kOversamplingRect.left &&
                kLowPassRect.CentreX() - kSlopeWidth / 2 - 1 > kOversamplingRect.right,
              "the slope symbols must leave the oversampling switch clear");

void SlopeSymbol(cairo_t* cr, double cx, double cy, bool rising)
{
  constexpr double w = kSlopeWidth, h = kSlopeHeight;
  const double sign = rising ? 1 : -1;
  const double x0 = cx - sign * w / 2, x1 = cx + sign * w / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x0, cy + h / 2);
  cairo_curve_to(cr, x0 + sign * w * 0.30, cy - h * 0.05, x0 + sign * w * 0.38, cy - h / 2, x0 + sign * w * 0.62,
                 cy - h / 2);
  cairo_line_to(cr, x1, cy - h / 2);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, kInk);
  cairo_stroke(cr);
}

void DrawFilterScale(cairo_t* cr, const Rect& knob, const std::vector<ScaleMark>& labels, const char* unit)
{
  DrawScale(cr, knob, kFilterTravel, 1.45, 1.45, labels);
  // The unit sits under the knob, clear of the ring the dots stand on.
  ShowText(cr, Face::Medium, 8.2, unit, knob.CentreX(), knob.CentreY() + kScaleDotRadius + 9, Anchor::InkCentre,
           kInkDim, 0.6);
}

void Caption(cairo_t* cr, const std::string& text, double cx, double baseline)
{
  ShowText(cr, Face::Bold, kCaptionSize, text, cx, baseline, Anchor::BaselineCentre, kInk, 2.2);
}

void ModuleCaption(cairo_t* cr, const std::string& text, double baseline)
{
  ShowText(cr, Face::Medium, 7.5, text, kModuleCaptionX, baseline, Anchor::BaselineLeft, kInkDim, 1.8);
}

} // namespace

Surface DrawPanel()
{
  Surface surface = NewSurface(static_cast<int>(kPanel.Width()) * kScale, static_cast<int>(kPanel.Height()) * kScale);
  PaintMetal(surface.get());
  Context ctx = NewContext(surface.get());
  cairo_t* cr = ctx.get();

  DrawEdgesAndSeam(cr);
  const double screwX[2] = {8, kPanel.right - 8};
  const double screwY[4] = {8, kSeamY - 8, kSeamY + 8, kPanel.bottom - 8};
  for (int i = 0; i < 8; ++i)
    DrawScrew(cr, screwX[i % 2], screwY[i / 2], 13.0 * i + 7);

  // Preamp section.
  for (const Rect& slot : {kMicRect, kPhaseRect, kPreampPowerRect})
    DrawSlot(cr, slot);
  DrawGainScale(cr);
  DrawOutputScale(cr);
  Caption(cr, "GAIN", kGainRect.CentreX(), kCaptionBaseline);
  Caption(cr, "OUTPUT", kOutputRect.CentreX(), kCaptionBaseline);
  ModuleCaption(cr, "PREAMP", kSeamY - 5);

  // Filter section.
  DrawSlot(cr, kFilterPowerRect);
  DrawFilterScale(cr, kHighPassRect, {{1, "OFF"}, {2, "45"}, {3, "70"}, {4, "160"}, {5, "360"}}, "Hz");
  DrawFilterScale(cr, kLowPassRect, {{1, "OFF"}, {2, "8"}, {3, "6"}, {4, "4"}, {5, "2"}}, "kHz");
  // The slopes stand under their knobs along the bottom edge, either side of the oversampling switch.
  const double slopeY = kOversamplingRect.CentreY();
  SlopeSymbol(cr, kHighPassRect.CentreX(), slopeY, true);
  SlopeSymbol(cr, kLowPassRect.CentreX(), slopeY, false);
  ModuleCaption(cr, "FILTER", kPanel.bottom - 5);

  cairo_surface_flush(surface.get());
  return surface;
}

} // namespace art

// Knob strips. A knob is shaded point by point rather than built from gradients: the fluted
// skirt turns with the pointer while the light stays where it is, so each flute's brightness
// depends on where it faces in that frame, which gradients fixed to the knob cannot show.
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace art {

namespace {

struct Vec3
{
  double x, y, z; // x right, y down (panel coordinates), z towards the viewer
};
Vec3 Normalise(const Vec3& v)
{
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One light for the whole panel: above it and in front of it.
const Vec3 kLight = Normalise({0, -0.62, 0.78});
const Vec3 kHalfway = Normalise({kLight.x, kLight.y, kLight.z + 1});

struct Material
{
  Rgba face;
  Rgba skirt;
  double gloss; // strength of the highlight
};

Material MaterialFor(KnobColour colour)
{
  switch (colour)
  {
    case KnobColour::Red: return {Hex(0xc0262a), Hex(0xa41f24), 0.30};
    case KnobColour::Blue: return {Hex(0x2f63a8), Hex(0x275492), 0.30};
    case KnobColour::Grey: return {Hex(0x7f858d), Hex(0x6b7179), 0.22};
  }
  return {};
}

constexpr Rgba kPointer = Hex(0xf6f1e2);
constexpr double kChamfer = 1.5;       // bevel between the flat top and the skirt
constexpr double kFluteDepth = 1.3;    // how far a flute cuts into the rim
constexpr double kFluteShare = 0.5;    // part of each flute period taken by the groove
constexpr double kPointerInner = 10.5; // pointer line, from the centre
constexpr double kPointerOuter = kKnobFaceRadius + kChamfer * 0.6;
constexpr double kPointerHalfWidth = 1.35;

// The flute pattern at knob angle psi: depth 0 … 1 of the groove, and the position across it
// (−1 … 1, 0 at the groove's middle) that tilts the surface sideways. A land sits at psi = 0,
// under the pointer.
void Flute(double psi, double& depth, double& across)
{
  const double period = 2 * kPi / kKnobFlutes;
  double t = psi / period;
  t -= std::floor(t);
  const double s = (t - 0.5) / (kFluteShare / 2);
  if (std::abs(s) >= 1)
  {
    // A land, rounded over towards the grooves either side of it.
    const double land = (t < 0.5 ? t : t - 1) / ((1 - kFluteShare) / 2); // -1 … 1 across the land
    depth = 0;
    across = -0.45 * land * std::abs(land);
    return;
  }
  depth = std::sqrt(1 - s * s);
  across = s;
}

// Gaussian-blurred disc of radius r centred at distance d: the soft shadow's coverage.
double SoftDisc(double d, double r, double sigma) { return 0.5 * std::erfc((d - r) / (sigma * std::sqrt(2.0))); }

struct Premultiplied
{
  double r = 0, g = 0, b = 0, a = 0;
};

Rgba Lit(const Rgba& base, const Vec3& n, double ambient, double gloss, double shininess)
{
  const double diffuse = std::max(0.0, Dot(n, kLight));
  const double shade = ambient + (1 - ambient) * diffuse;
  const double highlight = gloss * std::pow(std::max(0.0, Dot(n, kHalfway)), shininess);
  return {base.r * shade + highlight, base.g * shade + highlight, base.b * shade + highlight, 1};
}

// The knob and its shadow at (x, y) from the knob's centre, turned clockwise by `turn` radians.
Premultiplied ShadeKnob(double x, double y, double turn, const Material& m)
{
  const double r = std::hypot(x, y);
  const double phi = std::atan2(x, -y); // clockwise from twelve o'clock
  const double psi = phi - turn;
  const Vec3 radial{std::sin(phi), -std::cos(phi), 0};
  const Vec3 tangent{std::cos(phi), std::sin(phi), 0};

  double depth = 0, across = 0;
  Flute(psi, depth, across);
  const double outer = kKnobRadius - kFluteDepth * depth;

  if (r >= outer)
  {
    // Outside: a broad shadow cast downwards and a tight contact shadow.
    const double broad = 0.50 * SoftDisc(std::hypot(x, y - 3.0), kKnobRadius - 0.5, 2.8);
    const double contact = 0.45 * SoftDisc(std::hypot(x, y - 0.9), kKnobRadius, 0.9);
    const double a = 1 - (1 - broad) * (1 - contact);
    return {0, 0, 0, a};
  }

  Rgba c;
  if (r < kKnobFaceRadius)
  {
    // The top, gently domed so that it catches more light towards the top than the bottom.
    const double dome = 0.40 * std::pow(r / kKnobFaceRadius, 1.5);
    const Vec3 n = Normalise({radial.x * dome, radial.y * dome, 1});
    c = Lit(m.face, n, 0.50, m.gloss * 0.8, 16);
    // A fine dark line where the top meets the bevel.
    const double edge = std::clamp((r - (kKnobFaceRadius - 0.6)) / 0.6, 0.0, 1.0);
    c = Mix(c, {c.r * 0.7, c.g * 0.7, c.b * 0.7, 1}, edge);
  }
  else if (r < kKnobFaceRadius + kChamfer)
  {
    const Vec3 n = Normalise({radial.x * 0.9, radial.y * 0.9, 0.55});
    c = Lit(m.face, n, 0.42, m.gloss * 1.2, 14);
  }
  else
  {
    // Skirt: a rounded shoulder falling away outwards, with the flutes tilting it sideways.
    const double u = (r - kKnobFaceRadius - kChamfer) / (kKnobRadius - kKnobFaceRadius - kChamfer);
    const double slope = 0.55 + 1.6 * u * u;
    const double side = -across * 1.3;
    const Vec3 n = Normalise({radial.x * slope + tangent.x * side, radial.y * slope + tangent.y * side, 1});
    c = Lit(m.skirt, n, 0.30, m.gloss, 18);
    // The floor of a groove sees less of the light than the lands either side.
    const double occlusion = 1 - 0.18 * depth;
    c = {c.r * occlusion, c.g * occlusion, c.b * occlusion, 1};
  }

  // The pointer: a light line inlaid in the top, running out to the rim.
  if (r < kKnobFaceRadius + kChamfer)
  {
    const double along = r * std::cos(psi);
    const double off = r * std::sin(psi);
    const double nearest = std::clamp(along, kPointerInner, kPointerOuter);
    const double d = std::hypot(along - nearest, off);
    if (d < kPointerHalfWidth)
      c = kPointer;
    else if (d < kPointerHalfWidth + 0.5)
      c = {c.r * 0.6, c.g * 0.6, c.b * 0.6, 1}; // the inlay's edge
  }
  return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0), 1};
}

// True where one sample stands for the whole pixel around (x, y): in the shadow clear of the
// rim, or on the top clear of its edge and of the pointer.
bool Smooth(double x, double y, double turn)
{
  constexpr double margin = 1.0; // more than a pixel's half-diagonal, in panel pixels
  const double r = std::hypot(x, y);
  if (r > kKnobRadius + margin)
    return true;
  if (r > kKnobFaceRadius - margin)
    return false;
  const double psi = std::atan2(x, -y) - turn;
  const double along = std::clamp(r * std::cos(psi), kPointerInner, kPointerOuter);
  return std::hypot(r * std::cos(psi) - along, r * std::sin(psi)) > kPointerHalfWidth + 0.5 + margin;
}

void RenderKnobRows(cairo_surface_t* target, int firstRow, int endRow, double turn, const Material& m)
{
  constexpr int kSub = 4; // samples per pixel along each axis
  unsigned char* data = cairo_image_surface_get_data(target);
  const int w = cairo_image_surface_get_width(target);
  const int stride = cairo_image_surface_get_stride(target);
  const double centre = kKnobFrame / 2;
  for (int py = firstRow; py < endRow; ++py)
  {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(py) * stride);
    for (int px = 0; px < w; ++px)
    {
      // Only pixels across an edge need several samples; the shadow and the open top are smooth.
      const int sub = Smooth((px + 0.5) / kScale - centre, (py + 0.5) / kScale - centre, turn) ? 1 : kSub;
      Premultiplied sum;
      for (int sy = 0; sy < sub; ++sy)
        for (int sx = 0; sx < sub; ++sx)
        {
          const double x = (px + (sx + 0.5) / sub) / kScale - centre;
          const double y = (py + (sy + 0.5) / sub) / kScale - centre;
          const Premultiplied s = ShadeKnob(x, y, turn, m);
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
          sum.a += s.a;
        }
      const double n = sub * sub;
      auto byte = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v / n, 0.0, 1.0) * 255)); };
      row[px] = (byte(sum.a) << 24) | (byte(sum.r) << 16) | (byte(sum.g) << 8) | byte(sum.b);
    }
  }
}

// Shading every point is the slow part of the art, so the rows are shared among the cores.
void RenderKnobFrame(cairo_surface_t* target, double turnDeg, const Material& m)
{
  cairo_surface_flush(target);
  const int h = cairo_image_surface_get_height(target);
  const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (int i = 0; i < workers; ++i)
    threads.emplace_back(RenderKnobRows, target, h * i / workers, h * (i + 1) / workers, turnDeg * kPi / 180,
                         std::cref(m));
  for (std::thread& t : threads)
    t.join();
  cairo_surface_mark_dirty(target);
}

} // namespace

Surface DrawKnobStrip(KnobColour colour, const KnobTravel& travel)
{
  const Material m = MaterialFor(colour);
  return DrawStrip(kKnobFrame, kKnobFrame, travel.frames,
                   [&](cairo_t* cr, int frame) { RenderKnobFrame(cairo_get_target(cr), travel.Degrees(frame), m); });
}

} // namespace art

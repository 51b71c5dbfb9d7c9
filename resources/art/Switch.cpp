// Switch strips: an upright cap in its slot with a caption along it. Off is a dark grey cap;
// on is a cream cap lit from inside, glowing a little over the slot around it.
#include "Art.h"

#include <string>

namespace art {

namespace {

constexpr double kCapRadius = 2.2;

struct CapLook
{
  Rgba top, bottom; // body gradient
  Rgba legend;
  bool lit;
};

const CapLook kOff{Hex(0x5d626a), Hex(0x32353b), Hex(0xc9cdd2), false};
const CapLook kOn{Hex(0xfdf6de), Hex(0xe8d9aa), Hex(0x4d3f27), true};

void DrawCaption(cairo_t* cr, SwitchCaption caption, double cx, double cy, const Rgba& colour)
{
  if (caption == SwitchCaption::Phase)
  {
    // The phase sign reads upright: it is one glyph, and turning it would change its meaning.
    ShowText(cr, Face::Medium, 15, "\xC3\xB8", cx, cy, Anchor::InkCentre, colour);
    return;
  }
  // Words run up the cap, read with the head tilted left, as on a console's upright buttons.
  const std::string text = caption == SwitchCaption::Power ? "PWR" : "MIC";
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -kPi / 2);
  ShowText(cr, Face::Bold, 8.5, text, 0, 0, Anchor::InkCentre, colour, 1.3);
  cairo_restore(cr);
}

void DrawCap(cairo_t* cr, SwitchCaption caption, double w, double h, const CapLook& look)
{
  const double x = kCapMargin, y = kCapMargin, cw = w - 2 * kCapMargin, ch = h - 2 * kCapMargin;
  auto cap = [&](cairo_t* c) { RoundedRect(c, x, y, cw, ch, kCapRadius); };

  // Glow and shadow fade out within the margin, so the frame's edge never cuts them off.
  if (look.lit)
    SoftShape(cr, cap, 0, 0, 0.9, Hex(0xffe7a8, 0.6));
  SoftShape(cr, cap, 0, 0.9, 0.6, Hex(0x000000, look.lit ? 0.35 : 0.7));

  // Body: lit from above, a little rounded across its width.
  cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + ch);
  AddStop(body, 0, look.top);
  AddStop(body, 1, look.bottom);
  cap(cr);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  cairo_pattern_t* across = cairo_pattern_create_linear(x, 0, x + cw, 0);
  AddStop(across, 0, Hex(0x000000, 0.22));
  AddStop(across, 0.18, Hex(0x000000, 0));
  AddStop(across, 0.82, Hex(0x000000, 0));
  AddStop(across, 1, Hex(0x000000, 0.22));
  cap(cr);
  cairo_set_source(cr, across);
  cairo_fill(cr);
  cairo_pattern_destroy(across);

  if (look.lit)
  {
    // Light from inside the cap: brightest in the middle.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, ch * 0.55);
    AddStop(glow, 0, Hex(0xffffff, 0.45));
    AddStop(glow, 1, Hex(0xffffff, 0));
    cap(cr);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }

  // Edges: a bright top edge, a dark bottom edge.
  cairo_save(cr);
  cap(cr);
  cairo_clip(cr);
  cairo_pattern_t* rim = cairo_pattern_create_linear(0, y, 0, y + ch);
  AddStop(rim, 0, Hex(0xffffff, look.lit ? 0.9 : 0.45));
  AddStop(rim, 0.08, Hex(0xffffff, 0));
  AddStop(rim, 0.92, Hex(0x000000, 0));
  AddStop(rim, 1, Hex(0x000000, look.lit ? 0.25 : 0.45));
  RoundedRect(cr, x + 0.4, y + 0.4, cw - 0.8, ch - 0.8, kCapRadius - 0.4);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source(cr, rim);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
  cairo_restore(cr);

  DrawCaption(cr, caption, w / 2, h / 2, look.legend);
}

} // namespace

Surface DrawSwitchStrip(SwitchCaption caption, const Rect& rect)
{
  const double w = rect.Width(), h = rect.Height();
  return DrawStrip(w, h, kSwitchFrames, [&](cairo_t* cr, int frame) { DrawCap(cr, caption, w, h, frame == 1 ? kOff : kOn); });
}

} // namespace art

// The small value types the graphics layer passes around: rectangles in unscaled panel pixels,
// colours, text styles, mouse modifiers and the few enumerations of the editor.
#pragma once

#include <algorithm>
#include <string>

namespace iplug {
namespace igraphics {

// A rectangle in unscaled pixels of the panel: left, top, right, bottom, y growing downwards.
struct IRECT
{
  float L = 0.0f, T = 0.0f, R = 0.0f, B = 0.0f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return !(R > L && B > T); }

  // Half-open, so that two controls sharing an edge never both claim the pixel on it.
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }

  IRECT Union(const IRECT& o) const
  {
    if (Empty())
      return o;
    if (o.Empty())
      return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }

  // A rectangle of the given size with the same centre.
  IRECT GetCentredInside(float w, float h) const
  {
    const float l = MW() - 0.5f * w, t = MH() - 0.5f * h;
    return IRECT(l, t, l + w, t + h);
  }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// Alpha, red, green, blue, each 0 .. 255.
struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

inline const IColor COLOR_BLACK(255, 0, 0, 0);
inline const IColor COLOR_WHITE(255, 255, 255, 255);
inline const IColor COLOR_TRANSPARENT(0, 0, 0, 0);

constexpr float DEFAULT_TEXT_SIZE = 14.0f;
constexpr const char* DEFAULT_FONT = "Roboto-Regular";

// A text style; the font is the identifier a font was loaded under.
struct IText
{
  float size = DEFAULT_TEXT_SIZE;
  std::string font = DEFAULT_FONT;
  IColor fgColor = COLOR_BLACK;
};

// Buttons and modifier keys of a mouse event.
struct IMouseMod
{
  bool L = false; // left button
  bool R = false; // right button
  bool S = false; // Shift
  bool C = false; // Control
  bool A = false; // Alt
};

enum class ECursor
{
  Arrow,
  SizeNWSE, // diagonal resize, north-west to south-east
};

enum class EDirection
{
  Vertical,
  Horizontal,
};

// What dragging the corner handle changes: the draw scale, or the panel's size.
enum class EUIResizerMode
{
  Scale,
  Size,
};

} // namespace igraphics
} // namespace iplug

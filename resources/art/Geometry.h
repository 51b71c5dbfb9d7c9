// Where everything sits on the editor panel and how the controls turn. The art is drawn in
// unscaled panel pixels (the panel is 575 × 333) and stored at kScale times that size, so every
// length here is in panel pixels; the rectangles are the editor's control rectangles.
#pragma once

#include <cmath>

namespace art {

constexpr int kScale = 2;
constexpr double kPi = 3.14159265358979323846;

struct Rect
{
  double left, top, right, bottom;
  constexpr double Width() const { return right - left; }
  constexpr double Height() const { return bottom - top; }
  constexpr double CentreX() const { return (left + right) / 2; }
  constexpr double CentreY() const { return (top + bottom) / 2; }
};

constexpr Rect kPanel{0, 0, 575, 333};
constexpr double kSeamY = kPanel.bottom / 2; // between the preamp (upper) and filter (lower) sections

// The controls, as the editor places them. A bitmap frame is exactly its control's rectangle.
constexpr Rect kGainRect{120, 31, 225, 136};
constexpr Rect kOutputRect{343, 31, 448, 136};
constexpr Rect kHighPassRect{120, 198, 225, 303};
constexpr Rect kLowPassRect{343, 198, 448, 303};
constexpr Rect kPreampPowerRect{478, 53, 511, 115};
constexpr Rect kFilterPowerRect{478, 219, 511, 281};
constexpr Rect kMicRect{42, 53, 72, 113};
constexpr Rect kPhaseRect{275, 53, 305, 113};
constexpr Rect kOversamplingRect{187, 311, 383, 332};

// A knob's travel: frame k (counted from 1) points at firstDeg + (k - 1) * stepDeg, measured
// clockwise from twelve o'clock. The printed scale uses the same angles, so dots and pointer agree.
struct KnobTravel
{
  int frames;
  double firstDeg;
  double stepDeg;
  constexpr double Degrees(int frame) const { return firstDeg + (frame - 1) * stepDeg; }
};

constexpr KnobTravel kGainTravel{13, -90, 15};   // nine o'clock to three o'clock
constexpr KnobTravel kOutputTravel{61, -150, 5}; // seven o'clock over twelve to five o'clock
constexpr KnobTravel kFilterTravel{5, -60, 30};  // ten o'clock to two o'clock

// Unit vector of a clock angle (degrees clockwise from twelve) in panel coordinates (y down).
inline double ClockX(double deg) { return std::sin(deg * kPi / 180); }
inline double ClockY(double deg) { return -std::cos(deg * kPi / 180); }

// Knob anatomy, measured from the knob's centre.
constexpr double kKnobFrame = 105;       // one frame of a knob strip is kKnobFrame square
constexpr double kKnobRadius = 34;       // outer edge of the fluted skirt
constexpr double kKnobFaceRadius = 24.5; // edge of the flat top
constexpr int kKnobFlutes = 26;
constexpr double kScaleDotRadius = 42.5; // centre line of the dots printed around a knob
constexpr double kScaleLabelGap = 5;     // from the dot line to the nearest edge of a label

// Switch caps sit inside their frames with this margin, over a slot printed on the panel.
constexpr double kCapMargin = 3;

} // namespace art

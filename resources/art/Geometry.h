// Where everything sits on the editor panel and how the controls turn. The art is drawn in
// unscaled panel pixels and stored at kScale times that size, so every length here is in panel
// pixels. The panel size, each control's corner and each strip's frame count are the editor's
// (plugin/Identity.h, editor/EditorLayout.h); the size of a frame is the art's own choice, and
// the editor takes it from the bitmap.
#pragma once

#include "editor/EditorLayout.h"
#include "plugin/Identity.h"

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

constexpr Rect kPanel{0, 0, CORVALE_EDITOR_WIDTH, CORVALE_EDITOR_HEIGHT};
constexpr double kSeamY = kPanel.bottom / 2; // between the preamp (upper) and filter (lower) sections

// The editor's row for the control of a parameter.
constexpr const corvale::EditorControlRow& Control(corvale::EParams param)
{
  for (const corvale::EditorControlRow& row : corvale::kEditorControls)
    if (row.param == param)
      return row;
  throw "no control"; // not a constant expression: a missing control fails to compile
}

// A control's rectangle: its corner on the panel and one frame of its strip.
constexpr Rect ControlRect(corvale::EParams param, double frameWidth, double frameHeight)
{
  const corvale::EditorControlRow& row = Control(param);
  return {row.left, row.top, row.left + frameWidth, row.top + frameHeight};
}

// Frame sizes.
constexpr double kKnobFrame = 105; // one frame of a knob strip is kKnobFrame square
constexpr double kPowerWidth = 33, kPowerHeight = 62;
constexpr double kToggleWidth = 30, kToggleHeight = 60;
constexpr double kWordmarkWidth = 196, kWordmarkHeight = 21;

constexpr Rect kGainRect = ControlRect(corvale::kGain, kKnobFrame, kKnobFrame);
constexpr Rect kOutputRect = ControlRect(corvale::kOutput, kKnobFrame, kKnobFrame);
constexpr Rect kHighPassRect = ControlRect(corvale::kHpf, kKnobFrame, kKnobFrame);
constexpr Rect kLowPassRect = ControlRect(corvale::kLpf, kKnobFrame, kKnobFrame);
constexpr Rect kPreampPowerRect = ControlRect(corvale::kPreampBypass, kPowerWidth, kPowerHeight);
constexpr Rect kFilterPowerRect = ControlRect(corvale::kFilterBypass, kPowerWidth, kPowerHeight);
constexpr Rect kMicRect = ControlRect(corvale::kMicPre, kToggleWidth, kToggleHeight);
constexpr Rect kPhaseRect = ControlRect(corvale::kPhase, kToggleWidth, kToggleHeight);
constexpr Rect kOversamplingRect = ControlRect(corvale::kOversampling, kWordmarkWidth, kWordmarkHeight);
// Every switch strip has an off and an on frame.
constexpr int kSwitchFrames = 2;
static_assert(Control(corvale::kPreampBypass).frames == kSwitchFrames && Control(corvale::kMicPre).frames == kSwitchFrames &&
                Control(corvale::kPhase).frames == kSwitchFrames && Control(corvale::kOversampling).frames == kSwitchFrames,
              "the switch art draws two frames");

// A knob's travel: frame k (counted from 1) points at firstDeg + (k - 1) * stepDeg, measured
// clockwise from twelve o'clock. The printed scale uses the same angles, so dots and pointer agree.
struct KnobTravel
{
  int frames;
  double firstDeg;
  double stepDeg;
  constexpr double Degrees(int frame) const { return firstDeg + (frame - 1) * stepDeg; }
};

constexpr KnobTravel kGainTravel{Control(corvale::kGain).frames, -90, 15};   // nine o'clock to three o'clock
constexpr KnobTravel kOutputTravel{Control(corvale::kOutput).frames, -150, 5}; // seven o'clock over twelve to five o'clock
constexpr KnobTravel kFilterTravel{Control(corvale::kHpf).frames, -60, 30};    // ten o'clock to two o'clock
static_assert(Control(corvale::kLpf).frames == kFilterTravel.frames, "the two filter knobs share a strip");

// Unit vector of a clock angle (degrees clockwise from twelve) in panel coordinates (y down).
inline double ClockX(double deg) { return std::sin(deg * kPi / 180); }
inline double ClockY(double deg) { return -std::cos(deg * kPi / 180); }

// Knob anatomy, measured from the knob's centre.
constexpr double kKnobRadius = 34;       // outer edge of the fluted skirt
constexpr double kKnobFaceRadius = 24.5; // edge of the flat top
constexpr int kKnobFlutes = 26;
constexpr double kScaleDotRadius = 42.5; // centre line of the dots printed around a knob
constexpr double kScaleLabelGap = 5;     // from the dot line to the nearest edge of a label

// Switch caps sit inside their frames with this margin, over a slot printed on the panel.
constexpr double kCapMargin = 3;

} // namespace art

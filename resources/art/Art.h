// The four kinds of art the editor shows, each drawn at kScale times the panel size.
#pragma once

#include "Draw.h"
#include "Geometry.h"

namespace art {

// The background: the two sections of the panel with their scales, captions and switch slots.
Surface DrawPanel();

enum class KnobColour
{
  Red,  // gain
  Blue, // output
  Grey, // filters
};
// A knob film strip: one frame per value step, the pointer at the step's angle.
Surface DrawKnobStrip(KnobColour colour, const KnobTravel& travel);

enum class SwitchCaption
{
  Power,
  Mic,
  Phase,
};
// A two-frame switch strip for the control rectangle given: dark cap (off), lit cream cap (on).
Surface DrawSwitchStrip(SwitchCaption caption, const Rect& rect);

// The oversampling switch: the maker's wordmark, light grey (off) and red (on).
Surface DrawWordmarkStrip();

} // namespace art

// The whole editor composed from the art, for looking at it.
#pragma once

#include "Draw.h"

namespace art {

// The frame shown by each control, counted from 1; the defaults are the plug-in's defaults.
struct PreviewFrames
{
  int gain = 5, output = 31, highPass = 1, lowPass = 1;
  int preampPower = 2, filterPower = 1, mic = 1, phase = 1, oversampling = 1;
};

Surface DrawPreview(const PreviewFrames& frames);

} // namespace art

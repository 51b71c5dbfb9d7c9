// The amplifier evaluated one sample at a time, taking its two gain steps from the gain
// smoother as it goes, the way the stage's own tests and the plain chain of PreampChainTest
// drive it. The chain itself takes the steps of a whole chunk first and hands them to
// preamp::Shape (PreampChain.cpp).
#pragma once

#include "dsp/ParamSmoother.h"
#include "dsp/PreampStage.h"

namespace preamp {

inline double Shape(double x, double driveScale, bool doubledRate, bool mic, ParamSmoother& gainSmoother,
                    double gainTarget)
{
  const double g1 = gainSmoother.Process(gainTarget);
  const double g2 = gainSmoother.Process(gainTarget);
  return Shape(x, driveScale, doubledRate, mic, g1, g2);
}

} // namespace preamp

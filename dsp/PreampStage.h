// The amplifier: a static waveshaper driven by the stepped gain and scaled back by the same
// drive, so small signals leave at the level they came in and the gain only sets how hard the
// stage is pushed.
#pragma once

#include <cmath>

namespace preamp {

// Line voicing: odd tanh terms plus a tanh(A^4) term that gives the stage its asymmetry
// (large inputs tend to +1.5 and -0.3 before the scale-back).
inline double LineVoicing(double A, double /*A2*/, double A3, double A4, double /*A7*/)
{
  return std::tanh(A) - (0.1 * std::tanh(A3) - 0.6 * std::tanh(A4));
}

// Microphone voicing: an even tanh(A^2) term and a soft atan(A^7) knee.
inline double MicVoicing(double A, double A2, double A3, double /*A4*/, double A7)
{
  return (std::tanh(A) - (0.05 * std::tanh(A2) + 0.7 * std::tanh(A3))) + 0.6 * std::atan(A7);
}

// One evaluation of the stage for one channel's value x. `driveScale` is k, the drive
// smoother's value for this sample; g1 and g2 are two consecutive steps of the gain smoother.
// The second step drives the shaper and the first scales back; the doubled-rate path makes up
// the level that zero stuffing halved by driving with 2x. The powers are formed by repeated
// multiplication in this order so that every build rounds them alike.
inline double Shape(double x, double driveScale, bool doubledRate, bool mic, double g1, double g2)
{
  const double A = doubledRate ? ((x + x) * driveScale) * g2 : (driveScale * x) * g2;
  const double A2 = A * A;
  const double A3 = A * A2;
  const double A4 = A * A3;
  const double A7 = ((A4 * A) * A) * A;
  const double s = mic ? MicVoicing(A, A2, A3, A4, A7) : LineVoicing(A, A2, A3, A4, A7);
  return (s / g1) / driveScale;
}

} // namespace preamp

#include "Biquad.h"

#include <cmath>

// Every expression below is evaluated in exactly this order (2*x written as x + x) so that
// the coefficients are identical on every build and platform.
void Biquad::Design()
{
  const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
  const double K = std::tan(frequency * 3.141592653589793);

  if (static_cast<uint32_t>(type) > 6u)
    return; // unknown type: keep the previous coefficients

  const double K2 = K * K;
  const double K2m1 = K2 - 1.0;

  if (type <= kBiquadNotch)
  {
    const double r = K / q;
    const double n = 1.0 / ((r + 1.0) + K2);
    a1 = (K2m1 + K2m1) * n;
    a2 = ((1.0 - r) + K2) * n;
    switch (type)
    {
      case kBiquadLowpass:
        b0 = K2 * n;
        b1 = b0 + b0;
        b2 = b0;
        break;
      case kBiquadHighpass:
        b0 = n;
        b1 = n * -2.0;
        b2 = n;
        break;
      case kBiquadBandpass:
        b0 = r * n;
        b1 = 0.0;
        b2 = -b0;
        break;
      default: // notch
        b0 = (K2 + 1.0) * n;
        b1 = (K2m1 + K2m1) * n;
        b2 = b0;
        break;
    }
    return;
  }

  // Shelves and peak: the cut is the boost with numerator and denominator exchanged, so a cut
  // exactly undoes a boost of the same size. A NaN gain falls to the cut branch.
  const double k = (1.0 / q) * K;
  const double v = (V / q) * K;
  const bool boost = gainDb >= 0.0;

  if (type == kBiquadPeak)
  {
    const double num0 = (v + 1.0) + K2, num2 = (1.0 - v) + K2; // boost numerator
    const double den0 = (k + 1.0) + K2, den2 = (1.0 - k) + K2; // boost denominator
    const double n = 1.0 / (boost ? den0 : num0);
    b0 = (boost ? num0 : den0) * n;
    b1 = (K2m1 + K2m1) * n;
    a1 = b1;
    b2 = (boost ? num2 : den2) * n;
    a2 = (boost ? den2 : num2) * n;
  }
  else if (type == kBiquadLowShelf)
  {
    const double W = (K * V) * K;
    const double Wm1 = W - 1.0;
    if (boost)
    {
      const double n = 1.0 / ((k + 1.0) + K2);
      b0 = ((v + 1.0) + W) * n;
      b1 = (Wm1 + Wm1) * n;
      b2 = ((1.0 - v) + W) * n;
      a1 = (K2m1 + K2m1) * n;
      a2 = ((1.0 - k) + K2) * n;
    }
    else
    {
      const double n = 1.0 / ((v + 1.0) + W);
      b0 = ((k + 1.0) + K2) * n;
      b1 = (K2m1 + K2m1) * n;
      b2 = ((1.0 - k) + K2) * n;
      a1 = (Wm1 + Wm1) * n;
      a2 = ((1.0 - v) + W) * n;
    }
  }
  else // high shelf
  {
    const double K2mV = K2 - V;
    if (boost)
    {
      const double n = 1.0 / ((k + 1.0) + K2);
      b0 = ((v + V) + K2) * n;
      b1 = (K2mV + K2mV) * n;
      b2 = ((V - v) + K2) * n;
      a1 = (K2m1 + K2m1) * n;
      a2 = ((1.0 - k) + K2) * n;
    }
    else
    {
      const double n = 1.0 / ((v + V) + K2);
      b0 = ((k + 1.0) + K2) * n;
      b1 = (K2m1 + K2m1) * n;
      b2 = ((1.0 - k) + K2) * n;
      a1 = (K2mV + K2mV) * n;
      a2 = ((V - v) + K2) * n;
    }
  }
}

// The chain's linear response computed from its designs alone: the colouring sections'
// coefficient formulas, the filter networks' coefficient polynomials and the decimator's
// kernel, evaluated on the unit circle. Written out here rather than taken from dsp/, so that
// the measured curves are checked against the designs and not against the code that measures.
#pragma once

#include <complex>

namespace designmodel {

using Complex = std::complex<double>;

struct Coefficients
{
  double b0, b1, b2, a1, a2;
};

enum Type
{
  kBandpass = 2,
  kPeak = 4,
  kLowShelf = 5,
  kHighShelf = 6,
};

// A second-order section designed for `frequency` Hz at `rate`.
Coefficients Section(Type type, double frequency, double rate, double q, double gainDb);
Complex SectionResponse(const Coefficients& c, double omega);

// The three input and four output colouring sections in series, at f Hz.
Complex Colouring(double f, double rate);
// The third-order high-pass network for a pot value, rate argument twice the host rate, at f Hz.
Complex HighpassNetwork(double f, double rate, double pot);
// The second-order low-pass network run at twice the rate on zero-stuffed input and
// decimated with the half-band decimator, as seen from the base rate, at f Hz.
Complex LowpassPath(double f, double rate, double pot);
// The low-pass network alone at the doubled rate, at f Hz.
Complex LowpassNetwork(double f, double rate, double pot);

// The filter section in, the amplifier out: colouring, high-pass, low-pass unless lpfPot is 1.
double ChainDb(double f, double rate, double hpfPot, double lpfPot);

} // namespace designmodel

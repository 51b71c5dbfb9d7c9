// Second-order low-pass network of the preamp's filter section, coefficients from the circuit
// model as polynomials in the rate and the pot position, unnormalised like HighpassNetwork.
// The chain runs it on a zero-stuffed stream at twice the host rate.
#pragma once

struct LowpassNetwork
{
  double x = 0.0, y = 0.0;
  double x1 = 0.0, x2 = 0.0;
  double y1 = 0.0, y2 = 0.0;
  double a0 = 0.0, a1 = 0.0, a2 = 0.0;
  double b0 = 0.0, b1 = 0.0, b2 = 0.0;

  void Design(double rate, double pot);

  double Process(double input)
  {
    const double out = ((((x1 * b1 + input * b0) + b2 * x2) - y1 * a1) - a2 * y2) / a0;
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = out;
    x = input;
    y = out;
    return out;
  }
};

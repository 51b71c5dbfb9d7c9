// Third-order high-pass network of the preamp's filter section. Its coefficients are the
// circuit's transfer function discretised at `rate`, as polynomials in the rate and in the
// position of the selector's potentiometer; they are deliberately left unnormalised (a0 != 1)
// and divided through on every sample, as the circuit model gives them.
#pragma once

struct HighpassNetwork
{
  double x = 0.0, y = 0.0;
  double x1 = 0.0, x2 = 0.0, x3 = 0.0;
  double y1 = 0.0, y2 = 0.0, y3 = 0.0;
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;

  // Changes only the coefficients: the history carries over into the new design.
  void Design(double rate, double pot);

  double Process(double input)
  {
    const double out = ((((((x1 * b1 + input * b0) + x2 * b2) + b3 * x3) - y1 * a1) - y2 * a2) - a3 * y3) / a0;
    x3 = x2;
    x2 = x1;
    x1 = input;
    y3 = y2;
    y2 = y1;
    y1 = out;
    x = input;
    y = out;
    return out;
  }
};

// Third-order high-pass network of the preamp's filter section. Its coefficients are the
// circuit's transfer function discretised at `rate`, as polynomials in the rate and in the
// position of the selector's potentiometer; they are deliberately left unnormalised (a0 != 1)
// and divided through on every sample, as the circuit model gives them.
//
// V is double for one channel, or Lanes for the left and right channel side by side, each lane
// running exactly the one-channel steps. Only the one-channel form designs; a pair takes its
// two lanes' coefficients from two designed networks.
#pragma once

#include "Lanes.h"

template <typename V>
struct HighpassNetworkT
{
  V x{}, y{}; // the latest input and output: kept as the network's state shows them, read by nothing here
  V x1{}, x2{}, x3{};
  V y1{}, y2{}, y3{};
  V a0{}, a1{}, a2{}, a3{};
  V b0{}, b1{}, b2{}, b3{};

  // Changes only the coefficients: the history carries over into the new design.
  void Design(double rate, double pot);

  // For a pair: the coefficients of two designed networks, the history untouched.
  template <typename One>
  void SetCoefficients(const One& left, const One& right)
  {
    a0 = V(left.a0, right.a0);
    a1 = V(left.a1, right.a1);
    a2 = V(left.a2, right.a2);
    a3 = V(left.a3, right.a3);
    b0 = V(left.b0, right.b0);
    b1 = V(left.b1, right.b1);
    b2 = V(left.b2, right.b2);
    b3 = V(left.b3, right.b3);
  }

  // Forgets the signal and keeps the design: the network starts again from silence.
  void ClearHistory() { x = y = x1 = x2 = x3 = y1 = y2 = y3 = V(); }

  V Process(V input)
  {
    const V out = ((((((x1 * b1 + input * b0) + x2 * b2) + b3 * x3) - y1 * a1) - y2 * a2) - a3 * y3) / a0;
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

using HighpassNetwork = HighpassNetworkT<double>;
using HighpassNetworkPair = HighpassNetworkT<Lanes>;

template <>
void HighpassNetworkT<double>::Design(double rate, double pot);

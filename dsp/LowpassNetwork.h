// Second-order low-pass network of the preamp's filter section, coefficients from the circuit
// model as polynomials in the rate and the pot position, unnormalised like HighpassNetwork.
// The chain runs it on a zero-stuffed stream at twice the host rate.
// V is double for one channel or Lanes for a left/right pair, as with HighpassNetworkT.
#pragma once

#include "Lanes.h"

template <typename V>
struct LowpassNetworkT
{
  V x{}, y{}; // the latest input and output: kept as the network's state shows them, read by nothing here
  V x1{}, x2{};
  V y1{}, y2{};
  V a0{}, a1{}, a2{};
  V b0{}, b1{}, b2{};

  void Design(double rate, double pot);

  template <typename One>
  void SetCoefficients(const One& left, const One& right)
  {
    a0 = V(left.a0, right.a0);
    a1 = V(left.a1, right.a1);
    a2 = V(left.a2, right.a2);
    b0 = V(left.b0, right.b0);
    b1 = V(left.b1, right.b1);
    b2 = V(left.b2, right.b2);
  }

  // Forgets the signal and keeps the design: the network starts again from silence.
  void ClearHistory() { x = y = x1 = x2 = y1 = y2 = V(); }

  V Process(V input)
  {
    const V out = ((((x1 * b1 + input * b0) + b2 * x2) - y1 * a1) - a2 * y2) / a0;
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = out;
    x = input;
    y = out;
    return out;
  }
};

using LowpassNetwork = LowpassNetworkT<double>;
using LowpassNetworkPair = LowpassNetworkT<Lanes>;

template <>
void LowpassNetworkT<double>::Design(double rate, double pot);

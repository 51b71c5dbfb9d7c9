/*
 * Computes the double-precision coefficients of the third-order high-pass and second-order
 * low-pass networks from a rate and a pot position. Each Design sets k to the rate and q to one
 * minus the pot, forms a few shared products from them, and evaluates one fixed polynomial per
 * coefficient using constant rows from the tables here. The high-pass takes one table row per
 * coefficient. The low-pass has a fixed numerator, gets a0 and a2 from one shared evaluator with
 * two rows, and writes a1 out inline. Design writes only the coefficient members, so the history
 * carries over.
 */
#include "HighpassNetwork.h"
#include "LowpassNetwork.h"

// The constants are the component values of the circuit folded into polynomial coefficients.
// Each expression is evaluated in exactly the order written; changing the grouping changes
// the last bits of the coefficients.

namespace {

struct HighpassNumeratorTerms
{
  double A1, A0, B1, B0, C1, C0;
};

struct HighpassDenominatorTerms
{
  double D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11;
};

// Row i gives b_i; each letter pairs a k multiplier with a constant, so A = k * A1 + A0.
constexpr HighpassNumeratorTerms kHighpassNumerator[4] = {
  {1.19251175512278e-17, 1.19251175512278e-11, 1.52886122451638e-15, 1.52886122451638e-09, 9.30159168995765e-20, 9.30159168995765e-14},
  {-3.57753526536833e-17, -1.19251175512278e-11, -4.58658367354914e-15, -1.52886122451638e-09, -2.7904775069873e-19, -9.30159168995765e-14},
  {3.57753526536833e-17, -1.19251175512278e-11, 4.58658367354914e-15, -1.52886122451638e-09, 2.7904775069873e-19, -9.30159168995765e-14},
  {-1.19251175512278e-17, 1.19251175512278e-11, -1.52886122451638e-15, 1.52886122451638e-09, -9.30159168995765e-20, 9.30159168995765e-14},
};

constexpr HighpassDenominatorTerms kHighpassDenominator[4] = {
  {2.38507121095426e-17, 1.25370320278968e-11, 3.05781418131778e-07, 3.05778360378751e-15, 1.52890709065889e-09,
   1.19254783648923e-11, -1.52884593559836e-07, 1.86035554454432e-19, 9.77888736680688e-14, 1.22317306769902e-09,
   1.52890709065889e-05},
  {-7.15521363286278e-17, -1.25370320278968e-11, 3.05781418131778e-07, -9.17335081136254e-15, -1.52890709065889e-09,
   -1.19254783648923e-11, -1.52884593559836e-07, -5.58106663363297e-19, -9.77888736680688e-14, 1.22317306769902e-09,
   1.58672127197666e-05},
  {7.15521363286278e-17, -1.25370320278968e-11, -3.05781418131778e-07, 9.17335081136254e-15, -1.52890709065889e-09,
   -1.19254783648923e-11, 1.52884593559836e-07, 5.58106663363297e-19, -9.77888736680688e-14, -1.22317306769902e-09,
   1.58672127197666e-05},
  {-2.38507121095426e-17, 1.25370320278968e-11, -3.05781418131778e-07, -3.05778360378751e-15, 1.52890709065889e-09,
   1.19254783648923e-11, 1.52884593559836e-07, -1.86035554454432e-19, 9.77888736680688e-14, -1.22317306769902e-09,
   1.52890709065889e-05},
};

struct LowpassOuterTerms
{
  double E1, E2, E3, E4, E5, E6, E7;
};

constexpr LowpassOuterTerms kLowpassA0 = {1.2899790801313e-11, 3.51890235626487e-07, 1.65381933350167e-09,
                                          3.51876453936525e-07, 1.00618368250242e-13, 5.4893801785915e-09,
                                          0.000293230378280438};
// Same as kLowpassA0 except E2, E4 and E6 have the opposite sign. Each of those terms is of degree
// one in k, so a2 is a0 with its odd-degree terms in k negated.
constexpr LowpassOuterTerms kLowpassA2 = {1.2899790801313e-11, -3.51890235626487e-07, 1.65381933350167e-09,
                                          -3.51876453936525e-07, 1.00618368250242e-13, -5.4893801785915e-09,
                                          0.000293230378280438};

// At pot 0, q is 1 and s equals k2, giving ((k2*A + B*k2) + A*k2) + k2*C. At pot 1, q and s are 0,
// so for finite inputs only k2 * (k*C1 + C0) is left.
double HighpassNumerator(const HighpassNumeratorTerms& c, double k, double k2, double q, double s)
{
  const double A = k * c.A1 + c.A0;
  const double B = k * c.B1 + c.B0;
  const double C = k * c.C1 + c.C0;
  return ((k2 * A + B * s) * q + A * s) + k2 * C;
}

// s and t must be k2*q and q*k as Design forms them. At q = 0 both the q term and the t term drop
// out, leaving ((k*D8 + D9)*k + D10)*k + D11.
double HighpassDenominator(const HighpassDenominatorTerms& c, double k, double q, double s, double t)
{
  const double inner = ((k * c.D1 + c.D2) * k + c.D3) * k + (k * c.D4 + c.D5) * s;
  const double withT = inner * q + ((k * c.D1 + c.D6) * k + c.D7) * t;
  return (withT + ((k * c.D8 + c.D9) * k + c.D10) * k) + c.D11;
}

// t must be q*k. At q = 0 the E3 and E4 terms vanish, leaving (k*E1 + E2)*k + (k*E5 + E6)*k + E7.
double LowpassOuter(const LowpassOuterTerms& c, double k, double k2, double q, double t)
{
  const double inner = (k * c.E1 + c.E2) * k + k2 * (q * c.E3);
  return ((inner * q + (k * c.E1 + c.E4) * t) + (k * c.E5 + c.E6) * k) + c.E7;
}

} // namespace

template <>
void HighpassNetworkT<double>::Design(double rate, double pot)
{
  const double k = rate;
  // Pot 0 gives q = 1 and pot 1 gives q = 0.
  const double q = 1.0 - pot;
  const double k2 = k * k;
  // s and t are formed once and handed to every row, so all eight coefficients share the same
  // rounded products.
  const double s = k2 * q;
  const double t = q * k;

  b0 = HighpassNumerator(kHighpassNumerator[0], k, k2, q, s);
  b1 = HighpassNumerator(kHighpassNumerator[1], k, k2, q, s);
  b2 = HighpassNumerator(kHighpassNumerator[2], k, k2, q, s);
  b3 = HighpassNumerator(kHighpassNumerator[3], k, k2, q, s);
  a0 = HighpassDenominator(kHighpassDenominator[0], k, q, s, t);
  a1 = HighpassDenominator(kHighpassDenominator[1], k, q, s, t);
  a2 = HighpassDenominator(kHighpassDenominator[2], k, q, s, t);
  a3 = HighpassDenominator(kHighpassDenominator[3], k, q, s, t);
}

template <>
void LowpassNetworkT<double>::Design(double rate, double pot)
{
  const double k = rate;
  const double q = 1.0 - pot;
  const double k2 = k * k;
  const double t = q * k;

  // The numerator is fixed by the circuit: the pot and the rate only move the poles.
  b0 = 0.000293227446005978;
  b1 = 0.000186454892011955;
  b2 = 0.000293227446005978;

  a0 = LowpassOuter(kLowpassA0, k, k2, q, t);
  a2 = LowpassOuter(kLowpassA2, k, k2, q, t);
  // Every term except the constant is scaled by k2, so a1 is even in k and equals that constant
  // when k is 0.
  a1 = ((((k2 * (q * -3.30763866700334e-09) - k2 * 2.5799581602626e-11) * q) - k2 * (q * 2.5799581602626e-11)) -
        k2 * 2.01236736500483e-13) +
       0.000186460756560875;
}

/*
 * Computes the complex frequency response of a chain of digital filters at one frequency and
 * reports its magnitude in dB. ChainDb multiplies three stages: a fixed cascade of seven biquad
 * sections (Colouring), a third-order high-pass network whose coefficients follow a pot setting,
 * and, unless the low-pass pot is 1 or more, a second-order low-pass network run at twice the rate
 * and brought back through a half-band decimator. Every stage reduces to Ratio, which evaluates
 * numerator and denominator polynomials in z^-1 at one angular frequency. Section builds biquad
 * coefficients from type, frequency, Q and gain.
 */
#include "DesignModel.h"

#include <cmath>

namespace designmodel {

namespace {

constexpr double kPi = 3.141592653589793;

// z^-1 on the unit circle at omega radians per sample, that is e^{-j omega}.
Complex Z1(double omega)
{
  return std::polar(1.0, -omega);
}

// Numerator and denominator polynomials in z^-1.
template <int N>
Complex Ratio(const double (&b)[N], const double (&a)[N], double omega)
{
  // zk holds z^-i for the current i, so num and den become sum b[i] z^-i and sum a[i] z^-i. Both
  // arrays share the length N, and a[0] is used as given, not assumed to be 1.
  Complex num = 0.0, den = 0.0, zk = 1.0;
  for (int i = 0; i < N; ++i)
  {
    num += b[i] * zk;
    den += a[i] * zk;
    zk *= Z1(omega);
  }
  return num / den;
}

// Coefficient polynomials of the high-pass network, one column per coefficient 0..3.
constexpr double A1[4] = {1.19251175512278e-17, -3.57753526536833e-17, 3.57753526536833e-17, -1.19251175512278e-17};
constexpr double A0[4] = {1.19251175512278e-11, -1.19251175512278e-11, -1.19251175512278e-11, 1.19251175512278e-11};
constexpr double B1[4] = {1.52886122451638e-15, -4.58658367354914e-15, 4.58658367354914e-15, -1.52886122451638e-15};
constexpr double B0[4] = {1.52886122451638e-09, -1.52886122451638e-09, -1.52886122451638e-09, 1.52886122451638e-09};
constexpr double C1[4] = {9.30159168995765e-20, -2.7904775069873e-19, 2.7904775069873e-19, -9.30159168995765e-20};
constexpr double C0[4] = {9.30159168995765e-14, -9.30159168995765e-14, -9.30159168995765e-14, 9.30159168995765e-14};
constexpr double D1[4] = {2.38507121095426e-17, -7.15521363286278e-17, 7.15521363286278e-17, -2.38507121095426e-17};
constexpr double D2[4] = {1.25370320278968e-11, -1.25370320278968e-11, -1.25370320278968e-11, 1.25370320278968e-11};
constexpr double D3[4] = {3.05781418131778e-07, 3.05781418131778e-07, -3.05781418131778e-07, -3.05781418131778e-07};
constexpr double D4[4] = {3.05778360378751e-15, -9.17335081136254e-15, 9.17335081136254e-15, -3.05778360378751e-15};
constexpr double D5[4] = {1.52890709065889e-09, -1.52890709065889e-09, -1.52890709065889e-09, 1.52890709065889e-09};
constexpr double D6[4] = {1.19254783648923e-11, -1.19254783648923e-11, -1.19254783648923e-11, 1.19254783648923e-11};
constexpr double D7[4] = {-1.52884593559836e-07, -1.52884593559836e-07, 1.52884593559836e-07, 1.52884593559836e-07};
constexpr double D8[4] = {1.86035554454432e-19, -5.58106663363297e-19, 5.58106663363297e-19, -1.86035554454432e-19};
constexpr double D9[4] = {9.77888736680688e-14, -9.77888736680688e-14, -9.77888736680688e-14, 9.77888736680688e-14};
constexpr double D10[4] = {1.22317306769902e-09, 1.22317306769902e-09, -1.22317306769902e-09, -1.22317306769902e-09};
constexpr double D11[4] = {1.52890709065889e-05, 1.58672127197666e-05, 1.58672127197666e-05, 1.52890709065889e-05};

// The low-pass network's denominator, columns a0 and a2.
constexpr double E1[2] = {1.2899790801313e-11, 1.2899790801313e-11};
constexpr double E2[2] = {3.51890235626487e-07, -3.51890235626487e-07};
constexpr double E3[2] = {1.65381933350167e-09, 1.65381933350167e-09};
constexpr double E4[2] = {3.51876453936525e-07, -3.51876453936525e-07};
constexpr double E5[2] = {1.00618368250242e-13, 1.00618368250242e-13};
constexpr double E6[2] = {5.4893801785915e-09, -5.4893801785915e-09};
constexpr double E7[2] = {0.000293230378280438, 0.000293230378280438};

// The decimator's taps at odd offsets 1, 3, ... 31 from its centre tap of 0.5.
constexpr double kDecimatorTaps[16] = {0.316897, -0.101933, 0.056928, -0.036479, 0.0245,    -0.016631,
                                       0.011189, -0.007364, 0.00469,  -0.002862, 0.001653,  -0.000891,
                                       0.000438, -0.000189, 6.7e-05,  -1.6e-05};

// Zero-phase response of the decimator's kernel; its linear phase (32 samples, an even
// number) is the same at omega and omega + pi, so it drops out of the aliasing sum.
double Decimator(double omega)
{
  // Each cosine takes an odd multiple of omega, so cos((2i+1)(omega+pi)) = -cos((2i+1)omega).
  // Hence Decimator(omega) + Decimator(omega + pi) = 0.5 + 0.5 = 1, and LowpassPath pairs exactly
  // these two values.
  double sum = 0.5;
  for (int i = 0; i < 16; ++i)
    sum += 2.0 * kDecimatorTaps[i] * std::cos((2 * i + 1) * omega);
  return sum;
}

} // namespace

Coefficients Section(Type type, double frequency, double rate, double q, double gainDb)
{
  // V is the linear gain of |gainDb|, so -3 dB and +3 dB both give V = 10^(3/20) ≈ 1.413; the sign
  // only selects boost or the exchange below. K = tan(pi f / rate) prewarps the frequency: for
  // example, 100 Hz at 48000 gives K ≈ 0.006545.
  const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
  const double K = std::tan(kPi * frequency / rate);
  const double K2 = K * K;
  const double k = K / q;
  const double v = V * K / q;
  const bool boost = gainDb >= 0.0;
  Coefficients c{};
  switch (type)
  {
    // Coefficients are listed as b0, b1, b2, a1, a2, with a0 scaled to 1 by n. The bandpass
    // returns at once, so its gainDb is never read and it is never exchanged.
    case kBandpass:
    {
      const double n = 1.0 / (1.0 + k + K2);
      return {k * n, 0.0, -k * n, 2.0 * (K2 - 1.0) * n, (1.0 - k + K2) * n};
    }
    case kPeak:
    {
      // A boost; a cut is the same boost with numerator and denominator exchanged.
      const double n = 1.0 / (1.0 + k + K2);
      c = {(1.0 + v + K2) * n, 2.0 * (K2 - 1.0) * n, (1.0 - v + K2) * n, 2.0 * (K2 - 1.0) * n, (1.0 - k + K2) * n};
      break;
    }
    case kLowShelf:
    {
      const double W = V * K2;
      const double n = 1.0 / (1.0 + k + K2);
      c = {(1.0 + v + W) * n, 2.0 * (W - 1.0) * n, (1.0 - v + W) * n, 2.0 * (K2 - 1.0) * n, (1.0 - k + K2) * n};
      break;
    }
    case kHighShelf:
    {
      const double n = 1.0 / (1.0 + k + K2);
      c = {(V + v + K2) * n, 2.0 * (K2 - V) * n, (V - v + K2) * n, 2.0 * (K2 - 1.0) * n, (1.0 - k + K2) * n};
      break;
    }
  }
  if (boost)
    return c;
  // Exchange: divide the swapped polynomials by the new leading coefficient.
  const double a0 = c.b0;
  // The cut's numerator is the boost's denominator {1, a1, a2}, and its denominator is {b0, b1,
  // b2}. Dividing everything by the old b0 brings the new a0 back to 1. That b0 is (1 + v + K2) n,
  // which is positive for 0 < frequency < rate/2 with positive q.
  return {1.0 / a0, c.a1 / a0, c.a2 / a0, c.b1 / a0, c.b2 / a0};
}

Complex SectionResponse(const Coefficients& c, double omega)
{
  const double b[3] = {c.b0, c.b1, c.b2};
  const double a[3] = {1.0, c.a1, c.a2};
  return Ratio(b, a, omega);
}

Complex Colouring(double f, double rate)
{
  struct Row
  {
    Type type;
    double f, q, gainDb;
  };
  // Multiplication commutes, so the order of the rows does not change the product.
  const Row rows[] = {
    {kLowShelf, 100, 0.8, -3.0},  {kPeak, 850, 0.28, 2.0},      {kHighShelf, 4030, 0.28, -1.5},
    {kLowShelf, 110, 0.8, 3.1},   {kPeak, 830, 0.28, -1.7},     {kHighShelf, 4000, 0.28, 1.7},
    {kBandpass, 5000, 0.0004, 0},
  };
  Complex h = 1.0;
  for (const Row& row : rows)
    h *= SectionResponse(Section(row.type, row.f, rate, row.q, row.gainDb), 2.0 * kPi * f / rate);
  return h;
}

Complex HighpassNetwork(double f, double rate, double pot)
{
  const double k = 2.0 * rate;
  const double q = 1.0 - pot;
  const double k2 = k * k;
  const double s = k2 * q;
  const double t = q * k;
  double b[4], a[4];
  for (int i = 0; i < 4; ++i)
  {
    // Each coefficient i is a polynomial in k = 2*rate and q = 1 - pot, built from column i of the
    // tables. At pot 1, q, s and t are all zero, leaving b[i] = k2*C and a[i] = ((k*D8 + D9)k +
    // D10)k + D11.
    const double A = k * A1[i] + A0[i];
    const double B = k * B1[i] + B0[i];
    const double C = k * C1[i] + C0[i];
    b[i] = ((k2 * A + B * s) * q + A * s) + k2 * C;
    a[i] = (((((k * D1[i] + D2[i]) * k + D3[i]) * k + (k * D4[i] + D5[i]) * s) * q +
             ((k * D1[i] + D6[i]) * k + D7[i]) * t) +
            ((k * D8[i] + D9[i]) * k + D10[i]) * k) +
           D11[i];
  }
  return Ratio(b, a, 2.0 * kPi * f / rate);
}

Complex LowpassNetwork(double f, double rate, double pot)
{
  const double k = 2.0 * rate;
  const double q = 1.0 - pot;
  const double k2 = k * k;
  const double t = q * k;
  const double b[3] = {0.000293227446005978, 0.000186454892011955, 0.000293227446005978};
  double a[3];
  // The table columns give a0 (c = 0) and a2 (c = 1). a1 has its own expression, and b is fixed,
  // so only the denominator follows the pot.
  for (int c = 0; c < 2; ++c)
    a[c * 2] = ((((k * E1[c] + E2[c]) * k + k2 * (q * E3[c])) * q + (k * E1[c] + E4[c]) * t) + (k * E5[c] + E6[c]) * k) +
               E7[c];
  a[1] = ((((k2 * (q * -3.30763866700334e-09) - k2 * 2.5799581602626e-11) * q) - k2 * (q * 2.5799581602626e-11)) -
          k2 * 2.01236736500483e-13) +
         0.000186460756560875;
  // The network runs at the doubled rate, so omega divides by 2*rate: f = rate/2 maps to pi/2, not
  // pi.
  return Ratio(b, a, 2.0 * kPi * f / (2.0 * rate));
}

Complex LowpassPath(double f, double rate, double pot)
{
  // Zero stuffing, filtering at the doubled rate and keeping every other sample: the base-rate
  // response is half the sum of the doubled-rate response at f and at its image across the
  // doubled rate's Nyquist frequency; the decimator's gain of two takes the half back.
  const double omega = 2.0 * kPi * f / (2.0 * rate);
  // At the doubled rate, f + rate lies at omega + pi, which is the image across that rate's
  // Nyquist frequency.
  const double image = f + rate;
  return LowpassNetwork(f, rate, pot) * Decimator(omega) + LowpassNetwork(image, rate, pot) * Decimator(omega + kPi);
}

double ChainDb(double f, double rate, double hpfPot, double lpfPot)
{
  Complex h = Colouring(f, rate) * HighpassNetwork(f, rate, hpfPot);
  // A low-pass pot of 1 or more leaves the low-pass path out altogether, while the high-pass
  // network is always applied.
  if (lpfPot < 1.0)
    h *= LowpassPath(f, rate, lpfPot);
  // A response of exactly zero would give log10(0), which is minus infinity.
  return 20.0 * std::log10(std::abs(h));
}

} // namespace designmodel

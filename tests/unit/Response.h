// Frequency responses evaluated from a filter's coefficients, so the tests check the designed
// transfer function itself rather than a measured (windowed, noisy) estimate of it.
#pragma once

#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

namespace testutil {

constexpr double kPi = 3.14159265358979323846;

// H(e^jw) of sum(b[n] z^-n) / sum(a[n] z^-n) at the frequency f given as a fraction of the
// running rate (0.5 is the Nyquist frequency).
inline std::complex<double> Response(const std::vector<double>& b, const std::vector<double>& a, double f)
{
  const std::complex<double> zInv = std::polar(1.0, -2.0 * kPi * f);
  std::complex<double> num = 0.0, den = 0.0, p = 1.0;
  for (size_t n = 0; n < b.size() || n < a.size(); ++n)
  {
    if (n < b.size())
      num += b[n] * p;
    if (n < a.size())
      den += a[n] * p;
    p *= zInv;
  }
  return num / den;
}

inline double Magnitude(const std::vector<double>& b, const std::vector<double>& a, double f)
{
  return std::abs(Response(b, a, f));
}

inline double Db(double magnitude) { return 20.0 * std::log10(magnitude); }

inline double MagnitudeDb(const std::vector<double>& b, const std::vector<double>& a, double f)
{
  return Db(Magnitude(b, a, f));
}

// Magnitude of an FIR kernel h[0..N-1] at f (fraction of its running rate).
inline double FirMagnitude(const std::vector<double>& h, double f) { return Magnitude(h, {1.0}, f); }

// The frequency in (lo, hi) where a monotonic response crosses `level`, by bisection.
template <typename F>
double FindCrossing(F&& levelAt, double level, double lo, double hi)
{
  const bool loBelow = levelAt(lo) < level;
  for (int i = 0; i < 100; ++i)
  {
    const double mid = 0.5 * (lo + hi);
    if ((levelAt(mid) < level) == loBelow)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

} // namespace testutil

// Two doubles in the two lanes of one SSE2 register: the left channel in the low lane, the
// right in the high one. Every operation is the lane-wise IEEE operation a scalar double
// would do (add, subtract, multiply, divide, each rounded once), so a filter written for
// `double` and run on Lanes gives each channel exactly the bits the scalar filter gives it.
// SSE2 is part of every x86-64 processor: no instruction-set flags are needed.
#pragma once

#include <emmintrin.h>

struct Lanes
{
  __m128d v;

  // Trivial, so that working arrays cost nothing to declare; `Lanes()` and `Lanes{}` are still
  // zero (value-initialisation zeroes a class whose default constructor is not user-provided).
  Lanes() = default;
  explicit Lanes(__m128d value) : v(value) {}
  explicit Lanes(double both) : v(_mm_set1_pd(both)) {}
  Lanes(double left, double right) : v(_mm_set_pd(right, left)) {}

  double Left() const { return _mm_cvtsd_f64(v); }
  double Right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};

inline Lanes operator+(Lanes a, Lanes b) { return Lanes(_mm_add_pd(a.v, b.v)); }
inline Lanes operator-(Lanes a, Lanes b) { return Lanes(_mm_sub_pd(a.v, b.v)); }
inline Lanes operator*(Lanes a, Lanes b) { return Lanes(_mm_mul_pd(a.v, b.v)); }
inline Lanes operator/(Lanes a, Lanes b) { return Lanes(_mm_div_pd(a.v, b.v)); }
inline Lanes operator+(Lanes a, double b) { return a + Lanes(b); }
inline Lanes operator-(Lanes a, double b) { return a - Lanes(b); }
inline Lanes operator*(double a, Lanes b) { return Lanes(a) * b; }
inline Lanes operator*(Lanes a, double b) { return a * Lanes(b); }

// Rounds each lane to single precision (nearest) and widens it back, as a float-in,
// float-out section hands samples on.
inline Lanes RoundToFloat(Lanes a) { return Lanes(_mm_cvtps_pd(_mm_cvtpd_ps(a.v))); }
inline double RoundToFloat(double a) { return static_cast<float>(a); }

// Picks each lane of `whenSet` where the mask lane is all ones, else the lane of `otherwise`.
inline Lanes Select(__m128d mask, Lanes whenSet, Lanes otherwise)
{
  return Lanes(_mm_or_pd(_mm_and_pd(mask, whenSet.v), _mm_andnot_pd(mask, otherwise.v)));
}

// The sign flipped, as unary minus does to a double.
inline Lanes operator-(Lanes a) { return Lanes(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }

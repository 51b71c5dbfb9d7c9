// A second-order IIR section with its own designer, run in transposed direct form II.
#pragma once

#include "Lanes.h"

#include <cstdint>

// One sample through a transposed direct form II section: the single section and the stereo
// pair below share it, so both channels of the pair run exactly the single section's steps.
template <typename V, typename C>
inline V TransposedDirectForm2(V x, C b0, C b1, C b2, C a1, C a2, V& z1, V& z2)
{
  const V y = x * b0 + z1;
  z1 = (x * b1 + z2) - y * a1;
  z2 = x * b2 - y * a2;
  return y;
}

enum BiquadType : int32_t
{
  kBiquadLowpass = 0,
  kBiquadHighpass = 1,
  kBiquadBandpass = 2,
  kBiquadNotch = 3,
  kBiquadPeak = 4,
  kBiquadLowShelf = 5,
  kBiquadHighShelf = 6,
};

struct Biquad
{
  int32_t type = kBiquadLowpass;
  double b0 = 1.0, b1 = 0.0, b2 = 0.0;
  double a1 = 0.0, a2 = 0.0;
  double frequency = 0.5; // f / fs
  double q = 0.707;
  double gainDb = 0.0;
  double z1 = 0.0, z2 = 0.0;

  Biquad() = default;
  Biquad(int newType, double newFrequency, double newQ, double newGainDb)
    : type(newType), frequency(newFrequency), q(newQ), gainDb(newGainDb)
  {
    Design();
    z1 = z2 = 0.0;
  }

  // Redesigning leaves z1, z2 alone, so a running section can be retuned without a click.
  void Set(int newType, double newFrequency, double newQ, double newGainDb)
  {
    type = newType;
    frequency = newFrequency;
    q = newQ;
    gainDb = newGainDb;
    Design();
  }
  // The single setters belong to the section's interface; Corvale itself always designs with Set.
  void SetType(int newType) { type = newType; Design(); }
  void SetFrequency(double newFrequency) { frequency = newFrequency; Design(); }
  void SetQ(double newQ) { q = newQ; Design(); }
  void SetGainDb(double newGainDb) { gainDb = newGainDb; Design(); }

  void Design();

  // The section hands single-precision samples on: its input and output are rounded to float,
  // so a cascade of sections carries float values between them.
  float Process(float in)
  {
    const double x = in;
    return static_cast<float>(TransposedDirectForm2(x, b0, b1, b2, a1, a2, z1, z2));
  }
};

// The left and right channels' sections of one colouring stage, one in each lane. The chain
// designs a Biquad and copies its coefficients in; the samples it passes hold single-precision
// values, and the result is rounded to single precision again, as Biquad::Process does.
struct BiquadPair
{
  Lanes b0{1.0}, b1{}, b2{}, a1{}, a2{};
  Lanes z1{}, z2{};

  // The coefficients only: the states run on.
  void SetCoefficients(const Biquad& left, const Biquad& right)
  {
    b0 = Lanes(left.b0, right.b0);
    b1 = Lanes(left.b1, right.b1);
    b2 = Lanes(left.b2, right.b2);
    a1 = Lanes(left.a1, right.a1);
    a2 = Lanes(left.a2, right.a2);
  }

  Lanes Process(Lanes in) { return RoundToFloat(TransposedDirectForm2(in, b0, b1, b2, a1, a2, z1, z2)); }
};

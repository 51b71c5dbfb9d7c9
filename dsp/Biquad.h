// A second-order IIR section with its own designer, run in transposed direct form II.
#pragma once

#include <cstdint>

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
    const double y = x * b0 + z1;
    z1 = (x * b1 + z2) - y * a1;
    z2 = x * b2 - y * a2;
    return static_cast<float>(y);
  }
};

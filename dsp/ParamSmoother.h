// One-pole smoother for control values (drive, gain, trim, pot positions).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

struct ParamSmoother
{
  double a = std::exp(-0.02617993877991494); // exp(-pi/120) until the first retune
  double b = 1.0 - a;
  double z = 0.0;

  // The pole exp(-2 pi / (fs * 1 ms)): a corner at 1 kHz, so a time constant of 1 ms / (2 pi) =
  // 0.159 ms when Process runs fs times a second (7.6 steps at 48 kHz, 99 % of a jump after 35).
  // A caller that steps it at another pace (the gain twice per evaluation, the pots once per
  // block) scales that time by its pace.
  // The products are formed in this order on purpose: the coefficient must come out the same to
  // the last bit on every build.
  void SetSampleRate(double fs)
  {
    const double samplesPerMs = fs * 0.001;
    a = std::exp(-6.283185307179586 / samplesPerMs);
    b = 1.0 - a;
  }

  double Process(double target)
  {
    z = target * b + z * a;
    // A state that has decayed into the subnormal range would make every later step slow on
    // most CPUs; it is worth nothing audible, so it becomes +0.
    uint64_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    if ((bits & 0x7FF0000000000000ull) == 0)
      z = 0.0;
    return z;
  }

  void Snap(double value) { z = value; }
};

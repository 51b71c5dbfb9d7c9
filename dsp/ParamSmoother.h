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

  // Pole for a 1 ms time constant at fs. The products are formed in this order on purpose:
  // the coefficient must come out the same to the last bit on every build.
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

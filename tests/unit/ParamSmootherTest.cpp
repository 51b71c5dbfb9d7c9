// The one-pole control smoother: its pole for a 1 ms glide, its approach to a target and the
// flush that keeps a decayed state out of subnormal arithmetic.

#include "dsp/ParamSmoother.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

TEST(ParamSmoother, ConstructedPoleIsTheOneOf120thOfPi)
{
  const ParamSmoother s;
  // Exact equality: the default pole is the one-millisecond formula checked below, taken at 240
  // samples per millisecond, and b must be its exact complement.
  EXPECT_EQ(s.a, std::exp(-3.141592653589793 / 120.0));
  EXPECT_EQ(s.b, 1.0 - s.a);
  EXPECT_EQ(s.z, 0.0);
}

TEST(ParamSmoother, RetunedPoleGivesOneMillisecond)
{
  struct Case
  {
    double fs, pole;
  };
  // Each pole is exp(-2*pi / (fs * 0.001)); for example, 48000 Hz gives 48 samples per millisecond
  // and exp(-0.1309), which is about 0.87731.
  for (const Case& c : {Case{44100.0, 0.86721}, Case{48000.0, 0.87731}, Case{96000.0, 0.93665},
                        Case{192000.0, 0.96780}})
  {
    ParamSmoother s;
    s.z = 0.3;
    s.SetSampleRate(c.fs);
    EXPECT_NEAR(s.a, c.pole, 5e-6) << c.fs;
    EXPECT_EQ(s.b, 1.0 - s.a) << "the complement is kept exact";
    EXPECT_EQ(s.z, 0.3) << "retuning leaves the state alone";
    // The pole is exp(-2*pi / samples-per-millisecond), formed in that order.
    EXPECT_EQ(s.a, std::exp(-6.283185307179586 / (c.fs * 0.001)));
  }
}

TEST(ParamSmoother, RetuningTwiceForTheSameRateGivesTheSameBits)
{
  // One smoother goes straight to 48 kHz and the other passes through 44.1 kHz first; equal bits
  // show that SetSampleRate depends only on the rate it is given.
  ParamSmoother a, b;
  a.SetSampleRate(48000.0);
  b.SetSampleRate(44100.0);
  b.SetSampleRate(48000.0);
  EXPECT_EQ(a.a, b.a);
  EXPECT_EQ(a.b, b.b);
}

TEST(ParamSmoother, ApproachesItsTargetGeometrically)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  double previousDistance = 1.0;
  for (int i = 1; i <= 48; ++i)
  {
    // Starting from a zero state with a target of 1, each step multiplies the remaining distance
    // by a, so after i steps it is a^i.
    const double z = s.Process(1.0);
    const double distance = 1.0 - z;
    EXPECT_NEAR(distance, std::pow(s.a, i), 1e-12) << "step " << i;
    EXPECT_LT(distance, previousDistance);
    previousDistance = distance;
  }
  // 48 samples at 48 kHz are one millisecond: about 2*pi time constants.
  EXPECT_NEAR(previousDistance, std::exp(-6.283185307179586), 1e-9);
}

TEST(ParamSmoother, StepReturnsTheNewState)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  s.Snap(0.25);
  // Exact equality: the step is target * b + state * a, so from 0.25 toward 1 it is b + 0.25 * a.
  const double expected = 1.0 * s.b + 0.25 * s.a;
  EXPECT_EQ(s.Process(1.0), expected);
  EXPECT_EQ(s.z, expected);
}

TEST(ParamSmoother, SnapSetsTheStateExactly)
{
  ParamSmoother s;
  for (double v : {0.01, 1000.0, 0.9992, -3.5, 0.0})
  {
    s.Snap(v);
    EXPECT_EQ(s.z, v);
  }
}

TEST(ParamSmoother, ZeroOrSubnormalStateBecomesPositiveZero)
{
  struct Case
  {
    const char* what;
    double start;
    double target;
  };
  const double tiny = DBL_MIN;                     // smallest normal
  // A quarter of the smallest normal is subnormal.
  const double subnormal = DBL_MIN / 4.0;
  // At 48 kHz a is about 0.877, so 1.05 * DBL_MIN decays to about 0.92 * DBL_MIN after one step,
  // below the normal range, and must be flushed whatever its sign.
  const Case cases[] = {
    {"decays below the smallest normal", tiny * 1.05, 0.0},
    {"negative state decays below it", -tiny * 1.05, 0.0},
    {"already subnormal", subnormal, 0.0},
    {"negative subnormal", -subnormal, 0.0},
    {"negative zero", -0.0, 0.0},
    {"negative zero target", 0.0, -0.0},
  };
  for (const Case& c : cases)
  {
    ParamSmoother s;
    s.SetSampleRate(48000.0);
    s.Snap(c.start);
    const double z = s.Process(c.target);
    EXPECT_EQ(z, 0.0) << c.what;
    EXPECT_FALSE(std::signbit(z)) << c.what << ": the flush gives +0";
    EXPECT_FALSE(std::signbit(s.z)) << c.what;
  }
}

TEST(ParamSmoother, SmallNormalStatesAreKept)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  // Four times DBL_MIN becomes about 3.5 * DBL_MIN after one step; it is still normal, so it is
  // kept exactly as state * a and not flushed.
  s.Snap(DBL_MIN * 4.0);
  const double z = s.Process(0.0);
  EXPECT_GT(z, 0.0);
  EXPECT_GE(z, DBL_MIN);
  EXPECT_EQ(z, DBL_MIN * 4.0 * s.a);
}

TEST(ParamSmoother, DecaysToExactZeroInsteadOfLingeringInSubnormals)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  s.Snap(1.0);
  int steps = 0;
  // The 100000-step cap stops the loop if the state never reaches zero, and each state seen on the
  // way must still be normal.
  while (s.Process(0.0) != 0.0 && steps < 100000)
  {
    ASSERT_TRUE(std::fpclassify(s.z) == FP_NORMAL) << "step " << steps;
    ++steps;
  }
  EXPECT_LT(steps, 100000);
  EXPECT_EQ(s.z, 0.0);
}

} // namespace

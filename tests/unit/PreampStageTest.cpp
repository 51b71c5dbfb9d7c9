// The amplifier's waveshaper: unity for small signals, the asymmetric limits of its two
// voicings, and how it consumes the gain smoother (two steps per evaluation, the second one
// driving and the first one scaling back).

#include "ShapeWithGainSmoother.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDrive = 0.01; // the drive scale k the chain holds steady

ParamSmoother SteadyGain(double factor)
{
  ParamSmoother s;
  s.SetSampleRate(48000.0);
  s.Snap(factor);
  return s;
}

double Steady(double x, double gainFactor, bool mic, bool doubledRate = false)
{
  ParamSmoother g = SteadyGain(gainFactor);
  return preamp::Shape(x, kDrive, doubledRate, mic, g, gainFactor);
}

TEST(PreampShape, SmallSignalsPassAtUnity)
{
  EXPECT_NEAR(Steady(0.1, 10.0, false), 0.0999957, 5e-8);
  for (double g : {1.0, 3.0, 10.0, 100.0, 1000.0})
    for (bool mic : {false, true})
      EXPECT_NEAR(Steady(1e-7, g, mic) / 1e-7, 1.0, 1e-7) << "gain " << g << " mic " << mic;
}

TEST(PreampShape, AnOffsetSizedInputPassesUnchanged)
{
  // The chain's +-1e-15 anti-denormal offset must not be distorted into a DC shift.
  for (double x : {1e-15, -1e-15})
    for (bool mic : {false, true})
      EXPECT_NEAR(Steady(x, 1000.0, mic), x, 1e-29) << x << " mic " << mic;
}

TEST(PreampShape, LargeInputsApproachAsymmetricLimits)
{
  struct Case
  {
    bool mic;
    double x, expected;
  };
  const Case cases[] = {
    {false, 1.0, 0.15},       {false, -1.0, -0.03},
    {true, 1.0, 0.119248},    {true, -1.0, -0.129248},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Steady(c.x, 1000.0, c.mic), c.expected, 5e-7) << (c.mic ? "mic " : "line ") << c.x;

  // The limits are (1.5, -0.3) and (0.25 + 0.3 pi, -(0.35 + 0.3 pi)) over g * k.
  const double pi = 3.141592653589793;
  for (double g : {100.0, 316.0, 1000.0})
  {
    EXPECT_NEAR(Steady(50.0, g, false), 1.5 / (g * kDrive), 1e-6) << g;
    EXPECT_NEAR(Steady(-50.0, g, false), -0.3 / (g * kDrive), 1e-6) << g;
    EXPECT_NEAR(Steady(50.0, g, true), (0.25 + 0.3 * pi) / (g * kDrive), 1e-6) << g;
    EXPECT_NEAR(Steady(-50.0, g, true), -(0.35 + 0.3 * pi) / (g * kDrive), 1e-6) << g;
  }
}

TEST(PreampShape, EvenOrderTermsTurnASymmetricInputIntoAnOffset)
{
  for (bool mic : {false, true})
  {
    const double sum = Steady(0.5, 316.0, mic) + Steady(-0.5, 316.0, mic);
    EXPECT_GT(std::fabs(sum), 0.01) << "mic " << mic;
  }
}

TEST(PreampShape, LowestGainIsPracticallyLinearWithinFullScale)
{
  // A = 0.01 x: the largest departure is the microphone voicing's even term, 0.05 A relative.
  for (double x = -1.0; x <= 1.0; x += 0.125)
    for (bool mic : {false, true})
      EXPECT_NEAR(Steady(x, 1.0, mic), x, 7e-4 * std::fabs(x) + 1e-12) << x << " mic " << mic;
}

TEST(PreampShape, DoubledRateDrivesWithTwiceTheInput)
{
  // Making up the level that zero stuffing halved: the doubled-rate evaluation of x is the
  // base-rate evaluation of 2x, to the bit.
  for (double x : {0.001, 0.1, -0.37, 0.9})
    for (bool mic : {false, true})
      EXPECT_EQ(Steady(x, 56.0, mic, true), Steady(2.0 * x, 56.0, mic, false)) << x;
}

TEST(PreampShape, GainSmootherAdvancesTwicePerEvaluation)
{
  ParamSmoother used = SteadyGain(10.0), manual = SteadyGain(10.0);
  for (int i = 0; i < 5; ++i)
  {
    preamp::Shape(0.3, kDrive, i % 2 == 1, i % 3 == 0, used, 1000.0);
    manual.Process(1000.0);
    manual.Process(1000.0);
    ASSERT_EQ(used.z, manual.z) << "evaluation " << i;
  }
}

TEST(PreampShape, SecondStepDrivesFirstStepScalesBack)
{
  // While the gain glides, a small signal leaves the stage scaled by g2 / g1: driven by the
  // newer value, scaled back by the older one.
  for (double target : {1000.0, 1.0})
  {
    ParamSmoother s = SteadyGain(target == 1000.0 ? 10.0 : 316.0);
    ParamSmoother probe = s;
    const double g1 = probe.Process(target);
    const double g2 = probe.Process(target);
    ASSERT_NE(g1, g2);
    const double x = 1e-7;
    const double y = preamp::Shape(x, kDrive, false, false, s, target);
    EXPECT_NEAR(y / x, g2 / g1, 1e-9) << "target " << target;
  }
}

TEST(PreampShape, DriveScaleCancelsForSmallSignals)
{
  for (double k : {0.005, 0.01, 0.02})
  {
    ParamSmoother g = SteadyGain(10.0);
    EXPECT_NEAR(preamp::Shape(1e-6, k, false, true, g, 10.0), 1e-6, 1e-12) << k;
  }
}

} // namespace

// The half-band rate changers: their kernels seen through impulse responses, the anti-denormal
// offset, their delays, and the frequency responses of the kernels they actually apply.

#include "Response.h"
#include "dsp/Halfband.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using testutil::Db;
using testutil::FirMagnitude;

namespace {

// The designed taps at odd offsets 1, 3, ..., from the centre (the centre tap is 0.5).
const std::vector<double> kFilterTaps = {
  0.317956,  -0.105047, 0.061915,  -0.043056, 0.032309,  -0.025272, 0.020254,  -0.01647,
  0.013505,  -0.011119, 0.009163,  -0.007542, 0.006187,  -0.005051, 0.004099,  -0.003301,
  0.002635,  -0.002082, 0.001627,  -0.001255, 0.000954,  -0.000713, 0.000524,  -0.000377,
  0.000264,  -0.00018,  0.000118,  -7.5e-05,  4.5e-05,   -2.5e-05,  1.2e-05,   -5e-06,
};
const std::vector<double> kDecimatorTaps = {
  0.316897, -0.101933, 0.056928, -0.036479, 0.0245,   -0.016631, 0.011189, -0.007364,
  0.00469,  -0.002862, 0.001653, -0.000891, 0.000438, -0.000189, 6.7e-05,  -1.6e-05,
};

// The full symmetric kernel, offsets -half .. +half, built from the designed odd taps.
std::vector<double> Kernel(const std::vector<double>& oddTaps)
{
  const int half = 2 * static_cast<int>(oddTaps.size());
  std::vector<double> h(static_cast<size_t>(2 * half + 1), 0.0);
  h[static_cast<size_t>(half)] = 0.5;
  for (size_t i = 0; i < oddTaps.size(); ++i)
  {
    const int offset = 2 * static_cast<int>(i) + 1;
    h[static_cast<size_t>(half - offset)] = oddTaps[i];
    h[static_cast<size_t>(half + offset)] = oddTaps[i];
  }
  return h;
}

// The filter's response to a unit impulse, with the +-1e-15 offset taken off: the offset
// alternates, starting at +1e-15 on the first output.
std::vector<double> FilterImpulseResponse(int length)
{
  HalfbandFilter f;
  std::vector<double> h(static_cast<size_t>(length));
  double offset = 1e-15;
  for (int i = 0; i < length; ++i)
  {
    h[static_cast<size_t>(i)] = f.Process(i == 0 ? 1.0 : 0.0) - offset;
    offset = -offset;
  }
  return h;
}

// The decimator's 65-tap kernel at the doubled rate, measured: an impulse as the earlier input
// of a call lands on the even kernel positions, one as the later input on the odd ones.
std::vector<double> DecimatorKernel()
{
  std::vector<double> h(65, 0.0);
  HalfbandDecimator first, second;
  for (int call = 0; call < 34; ++call)
  {
    const double yFirst = first.Process(call == 0 ? 1.0 : 0.0, 0.0) / 2.0;
    const double ySecond = second.Process(0.0, call == 0 ? 1.0 : 0.0) / 2.0;
    if (2 * call < 65)
      h[static_cast<size_t>(2 * call)] = yFirst;
    if (call >= 1 && 2 * call - 1 < 65)
      h[static_cast<size_t>(2 * call - 1)] = ySecond;
  }
  return h;
}

// ---------------------------------------------------------------------------------------------
// HalfbandFilter

TEST(HalfbandFilter, ImpulseResponseIsTheKernelWithTheCentreOnThe65thCall)
{
  const std::vector<double> kernel = Kernel(kFilterTaps);
  ASSERT_EQ(kernel.size(), 129u);
  const std::vector<double> h = FilterImpulseResponse(200);
  for (size_t i = 0; i < h.size(); ++i)
  {
    const double expected = i < kernel.size() ? kernel[i] : 0.0;
    EXPECT_NEAR(h[i], expected, 2e-15) << "call " << i + 1;
  }
  EXPECT_NEAR(h[64], 0.5, 1e-15) << "the 65th call";
  EXPECT_NEAR(h[63], 0.317956, 1e-15);
  EXPECT_NEAR(h[0], 0.0, 1e-15) << "the end taps are zero";
  EXPECT_NEAR(h[1], -5e-06, 1e-15);
}

TEST(HalfbandFilter, SilenceGivesTheAlternatingOffsetNeverZero)
{
  HalfbandFilter f;
  for (int i = 0; i < 400; ++i)
  {
    const double y = f.Process(0.0);
    const double expected = (i % 2 == 0) ? 1e-15 : -1e-15;
    ASSERT_NE(y, 0.0) << "call " << i + 1;
    // While the delay line fills, the kernel's partial sums of the offsets add up to a third
    // of it; once full, the odd taps and the centre tap nearly cancel.
    EXPECT_NEAR(y, expected, i < 129 ? 0.4e-15 : 1e-20) << "call " << i + 1;
  }
}

TEST(HalfbandFilter, ResetClearsHistoryButKeepsTheAlternation)
{
  HalfbandFilter f;
  for (int i = 0; i < 7; ++i) // an odd number of calls: the next output would be negative
    f.Process(0.8);
  f.Reset();
  EXPECT_EQ(f.offset, -1e-15) << "the sign the seventh call left";
  const double first = f.Process(0.0);
  EXPECT_NEAR(first, -1e-15, 2e-20) << "the alternation runs on across the reset";
  EXPECT_NEAR(f.Process(0.0), 1e-15, 2e-20);

  // And the history is gone: an impulse after the reset gives the plain kernel.
  HalfbandFilter g;
  for (int i = 0; i < 50; ++i)
    g.Process(0.3);
  g.Reset();
  double offsetUsed = -g.offset; // the offset the next call adds in and takes off again
  for (int i = 0; i < 129; ++i)
  {
    const double y = g.Process(i == 0 ? 1.0 : 0.0) + offsetUsed;
    offsetUsed = -offsetUsed;
    EXPECT_NEAR(y, Kernel(kFilterTaps)[static_cast<size_t>(i)], 2e-15) << i;
  }
}

TEST(HalfbandFilter, ConstantInputSettlesToTheDcGain)
{
  HalfbandFilter f;
  double y = 0.0;
  for (int i = 0; i < 300; ++i)
  {
    y = f.Process(1.0);
    if (i >= 128)
    {
      EXPECT_NEAR(y, 0.999994, 1e-12) << "call " << i + 1;
    }
  }
}

TEST(HalfbandFilter, FrequencyResponseOfTheAppliedKernel)
{
  const std::vector<double> h = FilterImpulseResponse(129);
  EXPECT_NEAR(FirMagnitude(h, 0.0), 0.999994, 1e-9);
  for (double f = 0.0; f <= 0.22; f += 0.005)
    EXPECT_NEAR(FirMagnitude(h, f), 1.0, 1.6e-5) << "passband " << f;
  EXPECT_NEAR(FirMagnitude(h, 0.25), 0.5, 1e-5);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.26)), -20.4, 0.05);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.27)), -54.6, 0.05);
  for (double f = 0.28; f <= 0.5; f += 0.0025)
    EXPECT_LE(Db(FirMagnitude(h, f)), -96.0) << "stopband " << f;
}

TEST(HalfbandFilter, InterpolatorAndDecimatorDelayTheBaseRateBy64Samples)
{
  // Up: the base-rate sample then a stuffed zero. Down: keep the output that follows the real
  // sample. In the passband the pair is a pure 64-sample delay at half level (the stuffing
  // halves the level; the saturation stage makes that up, not these filters).
  HalfbandFilter up, down;
  const int n = 2000;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i)
  {
    x[static_cast<size_t>(i)] = 0.6 * std::sin(2.0 * testutil::kPi * 0.031 * i) + 0.3 * std::sin(2.0 * testutil::kPi * 0.17 * i + 1.0);
    y[static_cast<size_t>(i)] = down.Process(up.Process(x[static_cast<size_t>(i)]));
    down.Process(up.Process(0.0));
  }
  auto residual = [&](int delay) {
    double worst = 0.0;
    for (int i = 300; i < n; ++i)
      worst = std::max(worst, std::fabs(y[static_cast<size_t>(i)] - 0.5 * x[static_cast<size_t>(i - delay)]));
    return worst;
  };
  EXPECT_LT(residual(64), 2e-5);
  EXPECT_GT(residual(63), 0.01);
  EXPECT_GT(residual(65), 0.01);
}

// ---------------------------------------------------------------------------------------------
// HalfbandDecimator

TEST(HalfbandDecimator, EarlierInputReachesTheOutputThroughTheCentreSixteenCallsLater)
{
  HalfbandDecimator d;
  for (int call = 0; call < 60; ++call)
  {
    const double y = d.Process(call == 0 ? 1.0 : 0.0, 0.0);
    EXPECT_EQ(y, call == 16 ? 1.0 : 0.0) << "call " << call << " after the impulse";
  }
}

TEST(HalfbandDecimator, LaterInputGivesTwiceTheOddTapsFromTheNextCallOn)
{
  // Expected outputs on calls 1.. after the one that took the impulse: 2 * taps at offsets
  // 31, 29, ..., 1, then -1, ..., -31.
  std::vector<double> expected;
  for (int i = 15; i >= 0; --i)
    expected.push_back(2.0 * kDecimatorTaps[static_cast<size_t>(i)]);
  for (int i = 0; i <= 15; ++i)
    expected.push_back(2.0 * kDecimatorTaps[static_cast<size_t>(i)]);

  HalfbandDecimator d;
  EXPECT_EQ(d.Process(0.0, 1.0), 0.0) << "the later sample counts only from the next call";
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(d.Process(0.0, 0.0), expected[k], 1e-15) << "call " << k + 1 << " after it";
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(d.Process(0.0, 0.0), 0.0);

  EXPECT_NEAR(expected.front(), -3.2e-05, 1e-15);
  EXPECT_NEAR(expected[1], 0.000134, 1e-15);
  EXPECT_NEAR(expected[15], 0.633794, 1e-15) << "16th call after it";
  EXPECT_NEAR(expected[16], 0.633794, 1e-15) << "17th call after it";
}

TEST(HalfbandDecimator, ConstantInputSettlesToTwiceTheDcGain)
{
  HalfbandDecimator d;
  for (int call = 0; call < 100; ++call)
  {
    const double y = d.Process(1.0, 1.0);
    if (call >= 33)
    {
      EXPECT_NEAR(y, 1.999988, 1e-12) << call;
    }
  }
}

TEST(HalfbandDecimator, ResetReturnsItToRest)
{
  HalfbandDecimator d, fresh;
  for (int i = 0; i < 40; ++i)
    d.Process(0.7, -0.2);
  d.Reset();
  for (int i = 0; i < 40; ++i)
  {
    const double a = d.Process(i == 0 ? 1.0 : 0.0, i == 3 ? 1.0 : 0.0);
    const double b = fresh.Process(i == 0 ? 1.0 : 0.0, i == 3 ? 1.0 : 0.0);
    EXPECT_EQ(a, b) << i;
  }
}

TEST(HalfbandDecimator, FrequencyResponseOfTheAppliedKernel)
{
  const std::vector<double> h = DecimatorKernel();
  const std::vector<double> designed = Kernel(kDecimatorTaps);
  ASSERT_EQ(designed.size(), h.size());
  for (size_t i = 0; i < h.size(); ++i)
    EXPECT_NEAR(h[i], designed[i], 1e-16) << "kernel position " << i;

  EXPECT_NEAR(FirMagnitude(h, 0.0), 0.999994, 1e-9);
  for (double f = 0.0; f <= 0.20; f += 0.005)
    EXPECT_NEAR(FirMagnitude(h, f), 1.0, 1.7e-5) << "passband " << f;
  EXPECT_NEAR(Db(FirMagnitude(h, 0.22)), -0.19, 0.01);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.23)), -0.87, 0.01);
  EXPECT_NEAR(FirMagnitude(h, 0.25), 0.5, 1e-5);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.26)), -11.7, 0.05);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.27)), -20.4, 0.05);
  EXPECT_NEAR(Db(FirMagnitude(h, 0.28)), -33.5, 0.05);
  for (double f = 0.30; f <= 0.5; f += 0.0025)
    EXPECT_LE(Db(FirMagnitude(h, f)), -95.5) << "stopband " << f;
}

TEST(HalfbandDecimator, DelaysSixteenBaseRateSamples)
{
  // A low-frequency signal at the doubled rate comes out 32 doubled-rate samples (16 calls)
  // later, at twice its level.
  HalfbandDecimator d;
  const int calls = 600;
  std::vector<double> x(2 * calls), y(calls);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = std::sin(2.0 * testutil::kPi * 0.013 * static_cast<double>(i));
  for (int c = 0; c < calls; ++c)
    y[static_cast<size_t>(c)] = d.Process(x[static_cast<size_t>(2 * c)], x[static_cast<size_t>(2 * c + 1)]);
  for (int c = 40; c < calls; ++c)
    EXPECT_NEAR(y[static_cast<size_t>(c)], 2.0 * x[static_cast<size_t>(2 * (c - 16))], 1e-4) << c;
}

} // namespace

// The circuit-modelled filter networks, checked through their frequency responses (evaluated
// from the designed coefficients), their settling on constant input and their behaviour when
// redesigned while running.

#include "Response.h"
#include "dsp/HighpassNetwork.h"
#include "dsp/LowpassNetwork.h"
#include "plugin/FilterPots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using testutil::FindCrossing;
using testutil::MagnitudeDb;

namespace {

// Builds a high-pass network and designs it for the given running rate. The tests pass 96000,
// which is twice a 48 kHz host, or 2 * fs when they loop over host rates.
HighpassNetwork Highpass(double rate, double pot)
{
  HighpassNetwork n;
  n.Design(rate, pot);
  return n;
}

LowpassNetwork Lowpass(double rate, double pot)
{
  LowpassNetwork n;
  n.Design(rate, pot);
  return n;
}

// Coefficient vectors for the response helpers. The high-pass has four numerator and four
// denominator terms, the low-pass three of each. a0 is passed along because Design leaves the
// coefficients unnormalised.
std::vector<double> Num(const HighpassNetwork& n) { return {n.b0, n.b1, n.b2, n.b3}; }
std::vector<double> Den(const HighpassNetwork& n) { return {n.a0, n.a1, n.a2, n.a3}; }
std::vector<double> Num(const LowpassNetwork& n) { return {n.b0, n.b1, n.b2}; }
std::vector<double> Den(const LowpassNetwork& n) { return {n.a0, n.a1, n.a2}; }

// The pot positions the two selectors use (the low-pass's first one switches it out), and
// host rates the plug-in meets.
using corvale::kHpfPots;
using corvale::kLpfPots;
// Copies kLpfPots from its second entry onward, so it assumes the table has at least one entry.
const std::vector<double> kLpfPotsSwitchedIn(std::begin(kLpfPots) + 1, std::end(kLpfPots));
const double kHostRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

// ---------------------------------------------------------------------------------------------
// High-pass

TEST(HighpassNetwork, MagnitudeTableAt48kHz)
{
  // dB at 20, 45, 70, 100, 160, 360 and 1000 Hz, and where it is 3 dB below its 1 kHz level.
  struct Row
  {
    double pot;
    double db[7];
    double minus3Hz;
  };
  // Each db entry below lines up with the same index here.
  const double freqs[7] = {20, 45, 70, 100, 160, 360, 1000};
  const Row rows[] = {
    {0.0, {-0.37, -0.01, 0.00, 0.00, 0.00, 0.00, 0.00}, 11},
    {0.6, {-6.71, -0.55, -0.09, -0.02, 0.00, 0.00, 0.00}, 28},
    {0.75, {-13.87, -2.75, -0.58, -0.14, -0.02, -0.01, -0.01}, 44},
    {0.9, {-28.87, -14.90, -7.82, -3.42, -0.70, -0.03, -0.02}, 104},
    {0.95, {-39.70, -25.61, -17.98, -11.98, -5.09, -0.35, -0.03}, 194},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << "pot " << row.pot);
    // The design is given 96000, but the response below is read with hz / 48000. This matches how
    // the response test elsewhere in the chain evaluates the high-pass, at f / fs after designing
    // at 2 * fs.
    const HighpassNetwork n = Highpass(96000.0, row.pot);
    auto level = [&](double hz) { return MagnitudeDb(Num(n), Den(n), hz / 48000.0); };
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(level(freqs[i]), row.db[i], 0.0051) << freqs[i] << " Hz";
    // The corners are quoted coarsely, read off a grid of whole hertz.
    const double corner = FindCrossing(level, level(1000.0) - 3.0, 1.0, 1000.0);
    // A 1 Hz tolerance matches corners quoted to the whole hertz.
    EXPECT_NEAR(corner, row.minus3Hz, 1.0);
  }
}

TEST(HighpassNetwork, FlatFrom45HzTo1kHzWithThePotAtZero)
{
  const HighpassNetwork n = Highpass(96000.0, 0.0);
  const double ref = MagnitudeDb(Num(n), Den(n), 1000.0 / 48000.0);
  // Steps up by 5% each time, so roughly 64 points from 45 Hz up to just under 1 kHz. Each point
  // must stay within 0.01 dB of the 1 kHz level.
  for (double hz = 45.0; hz <= 1000.0; hz *= 1.05)
    EXPECT_NEAR(MagnitudeDb(Num(n), Den(n), hz / 48000.0), ref, 0.01) << hz;
}

TEST(HighpassNetwork, TopOctaveFallsGentlyTowardsHalfAtNyquist)
{
  const HighpassNetwork n = Highpass(96000.0, 0.0);
  EXPECT_NEAR(MagnitudeDb(Num(n), Den(n), 10000.0 / 48000.0), -0.07, 0.0051);
  EXPECT_NEAR(MagnitudeDb(Num(n), Den(n), 20000.0 / 48000.0), -1.28, 0.0051);
  EXPECT_NEAR(MagnitudeDb(Num(n), Den(n), 22000.0 / 48000.0), -3.10, 0.0051);
}

TEST(HighpassNetwork, DoubleZeroAtDcAndHalfGainAtNyquistForEveryRateAndPot)
{
  for (double fs : kHostRates)
    for (double pot : kHpfPots)
    {
      SCOPED_TRACE(::testing::Message() << "fs " << fs << " pot " << pot);
      const HighpassNetwork n = Highpass(2.0 * fs, pot);
      // This sums the numerator at z = 1. The tolerance is relative to b0 because the coefficients
      // are unnormalised and their scale changes with rate and pot.
      const double sumB = ((n.b0 + n.b1) + n.b2) + n.b3;
      EXPECT_LE(std::fabs(sumB), 1e-12 * std::fabs(n.b0)) << "numerator vanishes at z = 1";
      // A double zero: the slope of the numerator at z = 1 vanishes as well.
      const double slope = n.b1 + 2.0 * n.b2 + 3.0 * n.b3;
      EXPECT_LE(std::fabs(slope), 1e-12 * std::fabs(n.b0));
      // At z = -1 the odd terms change sign. The value 0.49999 is the same one the
      // alternating-input test settles to.
      const double nyquist = (n.b0 - n.b1 + n.b2 - n.b3) / (n.a0 - n.a1 + n.a2 - n.a3);
      EXPECT_NEAR(nyquist, 0.49999, 5e-6);
      EXPECT_NE(n.a0, 1.0) << "the coefficients are left unnormalised";
    }
}

TEST(HighpassNetwork, ConstantInputSettlesToZero)
{
  for (double pot : kHpfPots)
  {
    HighpassNetwork n = Highpass(96000.0, pot);
    double y = 1.0;
    // 48000 samples is half a second at the 96 kHz design rate. By then a double zero at DC has
    // removed the step to within 1e-10.
    for (int i = 0; i < 48000; ++i)
      y = n.Process(1.0);
    EXPECT_NEAR(y, 0.0, 1e-10) << "pot " << pot;
  }
}

TEST(HighpassNetwork, AlternatingInputSettlesToHalfAmplitude)
{
  for (double pot : kHpfPots)
  {
    HighpassNetwork n = Highpass(96000.0, pot);
    double y = 0.0;
    // An alternating ±1 is a tone at Nyquist, so the output settles to ±0.49999. Its sign depends
    // on which sample comes last, hence the fabs.
    for (int i = 0; i < 20000; ++i)
      y = n.Process(i % 2 == 0 ? 1.0 : -1.0);
    EXPECT_NEAR(std::fabs(y), 0.49999, 5e-6) << "pot " << pot;
  }
}

TEST(HighpassNetwork, ProcessKeepsTheLatestInputAndOutput)
{
  HighpassNetwork n = Highpass(96000.0, 0.6);
  const double y = n.Process(0.25);
  // x and y hold the most recent input and output, and Process updates them on every call.
  EXPECT_EQ(n.x, 0.25);
  EXPECT_EQ(n.y, y);
  // The first output of a network at rest is input * b0 / a0.
  EXPECT_DOUBLE_EQ(y, 0.25 * n.b0 / n.a0);
}

// ---------------------------------------------------------------------------------------------
// Low-pass

TEST(LowpassNetwork, MagnitudeTableAtTheDoubledRateOfA48kHzHost)
{
  struct Row
  {
    double pot;
    double db[7];
    double minus3kHz;
  };
  // The frequencies are read as fractions of 96000, the doubled rate the low-pass runs at.
  const double freqs[7] = {1000, 2000, 4000, 6000, 8000, 12000, 16000};
  const Row rows[] = {
    {0.9992, {0.01, 0.05, 0.15, 0.19, -0.08, -2.74, -7.94}, 12.25},
    {0.9943, {0.03, 0.10, 0.21, -0.39, -2.38, -8.76, -15.29}, 8.45},
    {0.988, {0.06, 0.19, -0.24, -3.09, -7.34, -15.21, -21.89}, 5.96},
    {0.97, {0.18, -0.08, -6.05, -12.97, -18.35, -26.48, -33.13}, 3.19},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << "pot " << row.pot);
    const LowpassNetwork n = Lowpass(96000.0, row.pot);
    auto level = [&](double hz) { return MagnitudeDb(Num(n), Den(n), hz / 96000.0); };
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(level(freqs[i]), row.db[i], 0.0051) << freqs[i] << " Hz";
    // Above the resonant rise the response falls monotonically through DC level - 3 dB.
    // The corners are quoted coarsely, read off a grid of 10 Hz.
    const double corner = FindCrossing(level, level(0.0) - 3.0, 2000.0, 30000.0);
    // The crossing is compared in kHz with a tolerance of 0.01, which is the 10 Hz grid the
    // comment mentions.
    EXPECT_NEAR(corner / 1000.0, row.minus3kHz, 0.01);
  }
}

TEST(LowpassNetwork, RisesSlightlyBelowItsCorner)
{
  for (double pot : kLpfPotsSwitchedIn)
  {
    const LowpassNetwork n = Lowpass(96000.0, pot);
    double peak = -100.0;
    // Sweeps 0 to 0.25 of 96 kHz (up to 24 kHz) in 48 Hz steps, measuring the peak relative to the
    // DC level. The f = 0 point alone makes the peak at least 0, so the starting value of -100
    // never survives.
    for (double f = 0.0; f < 0.25; f += 0.0005)
      peak = std::max(peak, MagnitudeDb(Num(n), Den(n), f) - MagnitudeDb(Num(n), Den(n), 0.0));
    EXPECT_GT(peak, 0.1) << pot;
    EXPECT_LT(peak, 0.3) << pot;
  }
}

TEST(LowpassNetwork, DcGainIsTheSameForEveryRateAndPot)
{
  for (double fs : kHostRates)
    for (double pot : kLpfPots)
    {
      const LowpassNetwork n = Lowpass(2.0 * fs, pot);
      // Both sums are taken at z = 1. The loop covers every kLpfPots entry, including the one that
      // switches the section out.
      const double dc = (n.b0 + n.b1 + n.b2) / (n.a0 + n.a1 + n.a2);
      EXPECT_NEAR(dc, 0.9999848, 5e-8) << "fs " << fs << " pot " << pot;
    }
}

TEST(LowpassNetwork, NumeratorIsFixedByTheCircuit)
{
  // Two different rates and pots must give bit-identical numerators, so only the denominator
  // depends on the design inputs. b0 == b2 means the numerator is symmetric. b1 != 2 * b0 means it
  // is not the (1 + z^-1)^2 shape, which would put a double zero at Nyquist.
  const LowpassNetwork a = Lowpass(88200.0, 0.97), b = Lowpass(384000.0, 0.9992);
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.b0, a.b2);
  EXPECT_NE(a.b1, a.b0 + a.b0);
}

TEST(LowpassNetwork, ConstantInputSettlesToTheDcGain)
{
  for (double fs : {44100.0, 48000.0, 96000.0})
    for (double pot : kLpfPots)
    {
      LowpassNetwork n = Lowpass(2.0 * fs, pot);
      double y = 0.0;
      for (int i = 0; i < 20000; ++i)
        y = n.Process(1.0);
      // This is the same DC gain the coefficient check above computes, here reached by actually
      // running the network.
      EXPECT_NEAR(y, 0.9999848, 5e-8) << "fs " << fs << " pot " << pot;
    }
}

TEST(LowpassNetwork, ZeroInputAfterSignalContinuesTheRinging)
{
  // The chain feeds a zero after every real sample; the network must treat it as signal.
  LowpassNetwork n = Lowpass(96000.0, 0.97);
  // Ten samples of 1 charge the network. 0.97 is the lowest corner in the table (3.19 kHz), so it
  // rings the longest.
  for (int i = 0; i < 10; ++i)
    n.Process(1.0);
  int nonZero = 0;
  double energy = 0.0;
  for (int i = 0; i < 50; ++i)
  {
    const double y = n.Process(0.0);
    // Every one of the 50 zero-input outputs must be non-zero. If the network skipped zero inputs,
    // it would emit exact zeros here.
    nonZero += (y != 0.0);
    energy += y * y;
  }
  EXPECT_EQ(nonZero, 50);
  EXPECT_GT(energy, 0.1);
  // The last input was 0.0, so x must show that the zeros were processed as ordinary samples.
  EXPECT_EQ(n.x, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Processing realises the designed transfer function

// |DFT| of the network's impulse response at f (fraction of its running rate).
template <typename Network>
double ProcessedMagnitude(Network n, double f, int length)
{
  // The network is taken by value, so the caller's copy stays at rest and each measurement starts
  // from zero history. The response is cut off at length, so the 1e-9 match depends on the tail
  // having decayed by then: 40000 samples for the high-pass's low corners, 4000 for the low-pass.
  std::vector<double> h(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i)
    h[static_cast<size_t>(i)] = n.Process(i == 0 ? 1.0 : 0.0);
  return testutil::FirMagnitude(h, f);
}

TEST(HighpassNetwork, ProcessingFollowsTheDesignedResponse)
{
  for (double pot : kHpfPots)
  {
    const HighpassNetwork n = Highpass(96000.0, pot);
    // These frequencies are fractions of 48 kHz, as in the table test, so 22 kHz lies just below
    // half that rate.
    for (double hz : {20.0, 70.0, 360.0, 1000.0, 10000.0, 22000.0})
      EXPECT_NEAR(ProcessedMagnitude(n, hz / 48000.0, 40000), testutil::Magnitude(Num(n), Den(n), hz / 48000.0), 1e-9)
        << "pot " << pot << " at " << hz << " Hz";
  }
}

TEST(LowpassNetwork, ProcessingFollowsTheDesignedResponse)
{
  for (double pot : kLpfPotsSwitchedIn)
  {
    const LowpassNetwork n = Lowpass(96000.0, pot);
    // These frequencies are fractions of 96 kHz, so 40 kHz is still below its Nyquist.
    for (double hz : {1000.0, 4000.0, 8000.0, 16000.0, 40000.0})
      EXPECT_NEAR(ProcessedMagnitude(n, hz / 96000.0, 4000), testutil::Magnitude(Num(n), Den(n), hz / 96000.0), 1e-9)
        << "pot " << pot << " at " << hz << " Hz";
  }
}

// ---------------------------------------------------------------------------------------------
// Redesign while running (the plug-in redesigns every network once per block)

template <typename Network>
void ExpectRedesignKeepsHistory(double pot, double otherPot)
{
  // reference is designed once. redesigned is designed again with the same pot every 37 samples,
  // starting at sample 0. ASSERT_EQ demands bit-identical output, so Design must keep the history
  // and reproduce exactly the same coefficients.
  Network reference, redesigned;
  reference.Design(96000.0, pot);
  redesigned.Design(96000.0, pot);
  std::vector<double> in(2000);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = std::sin(0.02 * static_cast<double>(i)) + 0.3 * std::sin(0.9 * static_cast<double>(i));

  for (size_t i = 0; i < in.size(); ++i)
  {
    if (i % 37 == 0)
      redesigned.Design(96000.0, pot);
    ASSERT_EQ(redesigned.Process(in[i]), reference.Process(in[i])) << "sample " << i;
  }

  // New values: the output continues from the old history instead of restarting from rest.
  Network fresh;
  fresh.Design(96000.0, otherPot);
  reference.Design(96000.0, otherPot);
  // reference carries 2000 samples of history, so a zero input still gives a non-zero output.
  // fresh has never seen input, so the same zero gives exactly 0.
  const double continued = reference.Process(0.0);
  const double fromRest = fresh.Process(0.0);
  EXPECT_EQ(fromRest, 0.0);
  EXPECT_NE(continued, 0.0);
}

TEST(HighpassNetwork, RedesignWithSameValuesLeavesTheOutputUnchanged)
{
  // Switches from pot 0.9 to 0.6, two corners from the table (104 Hz and 28 Hz).
  ExpectRedesignKeepsHistory<HighpassNetwork>(0.9, 0.6);
}

TEST(LowpassNetwork, RedesignWithSameValuesLeavesTheOutputUnchanged)
{
  // Switches from pot 0.988 to 0.97, two low-pass corners from the table (5.96 kHz and 3.19 kHz).
  ExpectRedesignKeepsHistory<LowpassNetwork>(0.988, 0.97);
}

} // namespace

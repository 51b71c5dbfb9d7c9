// The two-lane forms of the filters: each lane must give exactly the bits of the one-channel
// filter fed the same samples, whatever the other lane does, including redesigns mid-stream
// with a different design per lane.

#include "dsp/Biquad.h"
#include "dsp/Halfband.h"
#include "dsp/HighpassNetwork.h"
#include "dsp/LowpassNetwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Left and right inputs that differ: noise, silence on one side, large values on the other.
struct Inputs
{
  // A fixed seed keeps every run the same; both lanes draw from one generator, so their values
  // differ.
  std::mt19937 random{11};
  std::uniform_real_distribution<double> noise{-1.0, 1.0};
  // The left lane is silent for 8 of every 40 samples.
  double left(int i) { return i % 40 < 8 ? 0.0 : noise(random); }
  // The right lane gets tiny values, around 1e-12, for 5 of every 30 samples and values up to 30
  // otherwise.
  double right(int i) { return i % 30 < 5 ? 1e-12 * noise(random) : 30.0 * noise(random); }
};

// ASSERT ends the test at the first mismatching lane, reporting which lane and sample.
#define EXPECT_LANES(pair, left, right, i)                                                           \
  do                                                                                                 \
  {                                                                                                  \
    ASSERT_TRUE(SameBits((pair).Left(), (left))) << "left, sample " << (i);                          \
    ASSERT_TRUE(SameBits((pair).Right(), (right))) << "right, sample " << (i);                       \
  } while (0)

TEST(StereoLanes, BiquadPairRunsEachLaneAsTheSingleSection)
{
  // Both lanes start from the same design.
  Biquad left(kBiquadLowShelf, 100.0 / 48000.0, 0.8, -3.0), right(kBiquadLowShelf, 100.0 / 48000.0, 0.8, -3.0);
  BiquadPair pair;
  pair.SetCoefficients(left, right);
  Inputs in;
  for (int i = 0; i < 500; ++i)
  {
    if (i == 250)
    {
      // Redesigned mid-stream, the lanes differently; the states run on.
      left.Set(kBiquadPeak, 0.02, 0.28, 2.0);
      right.Set(kBiquadHighShelf, 0.08, 0.28, -1.5);
      pair.SetCoefficients(left, right);
    }
    // The section works in float, so inputs are rounded first and its float outputs widened for
    // the bit comparison.
    const float l = static_cast<float>(in.left(i)), r = static_cast<float>(in.right(i));
    const Lanes y = pair.Process(Lanes(l, r));
    EXPECT_LANES(y, static_cast<double>(left.Process(l)), static_cast<double>(right.Process(r)), i);
  }
}

TEST(StereoLanes, NetworkPairsRunEachLaneAsTheSingleNetwork)
{
  HighpassNetwork hpLeft, hpRight;
  LowpassNetwork lpLeft, lpRight;
  HighpassNetworkPair hp;
  LowpassNetworkPair lp;
  Inputs in;
  for (int i = 0; i < 600; ++i)
  {
    // Every 64 samples, at step m = i / 64, the left highpass pot is 0.75(1 - 0.77^(m+1)) and the
    // right one uses m+2. At i = 0 that gives 0.1725 and 0.305325, and the left lowpass pot is 1 -
    // 0.01725 = 0.98275.
    if (i % 64 == 0)
    {
      // A glide: the left lane one step behind the right.
      const double pot = 0.75 * (1.0 - std::pow(0.77, i / 64 + 1));
      hpLeft.Design(96000.0, pot);
      hpRight.Design(96000.0, 0.75 * (1.0 - std::pow(0.77, i / 64 + 2)));
      lpLeft.Design(88200.0, 1.0 - pot / 10.0);
      lpRight.Design(88200.0, 0.97);
      hp.SetCoefficients(hpLeft, hpRight);
      lp.SetCoefficients(lpLeft, lpRight);
    }
    const double l = in.left(i), r = in.right(i);
    const Lanes h = hp.Process(Lanes(l, r));
    const double hl = hpLeft.Process(l), hr = hpRight.Process(r);
    EXPECT_LANES(h, hl, hr, i);
    const Lanes y = lp.Process(h);
    EXPECT_LANES(y, lpLeft.Process(hl), lpRight.Process(hr), i);
    // Each sample is followed by a stuffed input, compared against the one-channel network fed
    // 0.0, as in a doubled-rate run.
    const Lanes z = lp.Process(Lanes());
    EXPECT_LANES(z, lpLeft.Process(0.0), lpRight.Process(0.0), i);
  }
}

TEST(StereoLanes, HalfbandPairsRunEachLaneAsTheSingleFilter)
{
  HalfbandFilter filterLeft, filterRight;
  HalfbandFilterPair filter;
  HalfbandDecimator decimatorLeft, decimatorRight;
  HalfbandDecimatorPair decimator;
  StuffingInterpolator interpolatorLeft, interpolatorRight;
  StuffingInterpolatorPair interpolator;
  Inputs in;
  for (int i = 0; i < 700; ++i)
  {
    // Every filter is reset at once mid-stream and must start again in step with its one-channel
    // form.
    if (i == 333)
    {
      filterLeft.Reset();
      filterRight.Reset();
      filter.Reset();
      decimatorLeft.Reset();
      decimatorRight.Reset();
      decimator.Reset();
      interpolatorLeft.Reset();
      interpolatorRight.Reset();
      interpolator.Reset();
    }
    const double l = in.left(i), r = in.right(i);
    const Lanes y = filter.Process(Lanes(l, r));
    EXPECT_LANES(y, filterLeft.Process(l), filterRight.Process(r), i);
    // The decimator takes a second pair, drawn fresh from the generator, as the second input of
    // each call.
    const double l2 = in.left(i + 1), r2 = in.right(i + 1);
    const Lanes d = decimator.Process(Lanes(l, r), Lanes(l2, r2));
    EXPECT_LANES(d, decimatorLeft.Process(l, l2), decimatorRight.Process(r, r2), i);
    Lanes first, second;
    interpolator.Process(Lanes(l, r), first, second);
    double firstLeft, secondLeft, firstRight, secondRight;
    interpolatorLeft.Process(l, firstLeft, secondLeft);
    interpolatorRight.Process(r, firstRight, secondRight);
    EXPECT_LANES(first, firstLeft, firstRight, i);
    EXPECT_LANES(second, secondLeft, secondRight, i);
  }
}

} // namespace

// The colouring section: its designs (checked through the responses they give and against
// reference coefficients), its single-precision interface and the rule that a redesign never
// touches the running state.

#include "Response.h"
#include "dsp/Biquad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using testutil::Db;
using testutil::Magnitude;

namespace {

std::vector<double> Num(const Biquad& q) { return {q.b0, q.b1, q.b2}; }
std::vector<double> Den(const Biquad& q) { return {1.0, q.a1, q.a2}; }
double Gain(const Biquad& q, double f) { return Magnitude(Num(q), Den(q), f); }

// Relative comparison to a number printed with nine significant digits.
void ExpectNineDigits(double actual, double expected, const char* what)
{
  if (expected == 0.0)
    EXPECT_EQ(actual, 0.0) << what;
  else
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 6e-9) << what;
}

TEST(Biquad, DefaultSectionPassesSamplesThroughUnchanged)
{
  Biquad q;
  EXPECT_EQ(q.type, kBiquadLowpass);
  EXPECT_EQ(q.frequency, 0.5);
  EXPECT_EQ(q.q, 0.707);
  EXPECT_EQ(q.gainDb, 0.0);
  for (float x : {0.1f, -0.75f, 1e-30f, 3.0e38f, -1.0f, 0.0f, 12345.678f})
    EXPECT_EQ(q.Process(x), x);
  EXPECT_EQ(q.z1, 0.0);
  EXPECT_EQ(q.z2, 0.0);
}

TEST(Biquad, ACallerHoldingADoubleGetsItRoundedToSinglePrecision)
{
  Biquad q;
  const double x = 0.1;
  const double y = q.Process(static_cast<float>(x));
  EXPECT_EQ(y, static_cast<double>(0.1f));
  EXPECT_NE(y, x);
}

struct DesignCase
{
  int type;
  double hz, q, gainDb;
  double b0, b1, b2, a1, a2;
};

TEST(Biquad, ColouringDesignsAt48kHzMatchTheReferenceCoefficients)
{
  const DesignCase cases[] = {
    {kBiquadBandpass, 5000, 0.0004, 0, 0.998687581, 0, -0.998687581, -0.00208242399, -0.997375162},
    {kBiquadLowShelf, 100, 0.8, -3, 0.996646176, -1.97694817, 0.980471383, -1.97691324, 0.977152497},
    {kBiquadPeak, 850, 0.28, 2, 1.04284404, -1.65874198, 0.626218655, -1.65874198, 0.669062694},
    {kBiquadHighShelf, 4030, 0.28, -1.5, 0.846199266, -0.770081585, 0.0450418878, -0.926663103, 0.0478226718},
  };
  for (const DesignCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " at " << c.hz << " Hz");
    Biquad q(c.type, c.hz / 48000.0, c.q, c.gainDb);
    ExpectNineDigits(q.b0, c.b0, "b0");
    ExpectNineDigits(q.b1, c.b1, "b1");
    ExpectNineDigits(q.b2, c.b2, "b2");
    ExpectNineDigits(q.a1, c.a1, "a1");
    ExpectNineDigits(q.a2, c.a2, "a2");

    Biquad viaSet;
    viaSet.Set(c.type, c.hz / 48000.0, c.q, c.gainDb);
    EXPECT_EQ(viaSet.b0, q.b0);
    EXPECT_EQ(viaSet.b1, q.b1);
    EXPECT_EQ(viaSet.b2, q.b2);
    EXPECT_EQ(viaSet.a1, q.a1);
    EXPECT_EQ(viaSet.a2, q.a2);
  }
}

TEST(Biquad, LowpassAtAQuarterOfTheRate)
{
  const Biquad q(kBiquadLowpass, 0.25, 0.707, 0.0);
  ExpectNineDigits(q.b0, 0.292874896, "b0");
  ExpectNineDigits(q.b1, 0.585749793, "b1");
  ExpectNineDigits(q.b2, 0.292874896, "b2");
  ExpectNineDigits(q.a2, 0.171499586, "a2");
  // tan(pi/4) is one ulp below 1 in double, so a1 = 2(K^2 - 1)n is tiny but not zero.
  EXPECT_NE(q.a1, 0.0);
  EXPECT_NEAR(q.a1, -1.3e-16, 0.2e-16);
  EXPECT_EQ(q.b1, q.b0 + q.b0);
  EXPECT_EQ(q.b2, q.b0);
  EXPECT_NEAR(Gain(q, 0.25), 0.707, 1e-9);
  EXPECT_NEAR(Gain(q, 0.0), 1.0, 1e-12);
}

// Magnitudes that follow from each type's design, at DC, at the Nyquist frequency and at the
// design frequency, for boosts and cuts.
struct MagnitudeCase
{
  int type;
  double frequency, q, gainDb;
  double atDc, atNyquist, atCentre;
};

TEST(Biquad, MagnitudesAtDcNyquistAndTheDesignFrequency)
{
  auto V = [](double db) { return std::pow(10.0, db / 20.0); };
  const MagnitudeCase cases[] = {
    {kBiquadPeak, 850.0 / 48000, 0.28, 2.0, 1.0, 1.0, V(2.0)},
    {kBiquadPeak, 830.0 / 48000, 0.28, -1.7, 1.0, 1.0, V(-1.7)},
    {kBiquadPeak, 0.1, 2.0, 12.0, 1.0, 1.0, V(12.0)},
    {kBiquadPeak, 0.1, 2.0, -12.0, 1.0, 1.0, V(-12.0)},
    {kBiquadLowShelf, 100.0 / 48000, 0.8, -3.0, V(-3.0), 1.0, NAN},
    {kBiquadLowShelf, 110.0 / 48000, 0.8, 3.1, V(3.1), 1.0, NAN},
    {kBiquadLowShelf, 0.05, 0.5, 9.0, V(9.0), 1.0, NAN},
    {kBiquadHighShelf, 4030.0 / 48000, 0.28, -1.5, 1.0, V(-1.5), NAN},
    {kBiquadHighShelf, 4000.0 / 48000, 0.28, 1.7, 1.0, V(1.7), NAN},
    {kBiquadHighShelf, 0.2, 0.7, -9.0, 1.0, V(-9.0), NAN},
    {kBiquadBandpass, 5000.0 / 48000, 0.0004, 0.0, 0.0, 0.0, 1.0},
    {kBiquadBandpass, 0.1, 3.0, 0.0, 0.0, 0.0, 1.0},
    {kBiquadNotch, 0.1, 3.0, 0.0, 1.0, 1.0, 0.0},
    {kBiquadLowpass, 0.1, 0.707, 0.0, 1.0, 0.0, 0.707},
    {kBiquadHighpass, 0.1, 0.707, 0.0, 0.0, 1.0, 0.707},
    {kBiquadHighpass, 0.01, 2.5, 0.0, 0.0, 1.0, 2.5},
  };
  for (const MagnitudeCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " f " << c.frequency << " gain " << c.gainDb);
    const Biquad q(c.type, c.frequency, c.q, c.gainDb);
    EXPECT_NEAR(Gain(q, 0.0), c.atDc, 1e-9);
    EXPECT_NEAR(Gain(q, 0.5), c.atNyquist, 1e-9);
    if (!std::isnan(c.atCentre))
    {
      EXPECT_NEAR(Gain(q, c.frequency), c.atCentre, 1e-9);
    }
  }
}

TEST(Biquad, ShelvesTakeTheirSlopeFromQ)
{
  // The middle terms are K/q and V*K/q, with no fixed sqrt(2): a higher q moves the transition
  // closer to the design frequency (and lets it overshoot), so one octave towards the
  // unshelved side the shelf has let go of much more of its gain.
  for (int type : {kBiquadLowShelf, kBiquadHighShelf})
  {
    const double f = 0.05, octave = type == kBiquadLowShelf ? 2.0 * f : f / 2.0;
    double previous = 100.0;
    for (double q : {0.3, 0.5, 0.7, 1.0, 1.5})
    {
      const double atOctave = Db(Gain(Biquad(type, f, q, 6.0), octave));
      EXPECT_LT(atOctave, previous) << "type " << type << " q " << q;
      previous = atOctave;
    }
    EXPECT_GT(Db(Gain(Biquad(type, f, 0.3, 6.0), octave)) - Db(Gain(Biquad(type, f, 1.5, 6.0), octave)), 3.0);
    EXPECT_GT(Db(Gain(Biquad(type, f, 1.5, 6.0), f)), 7.5) << "a high q overshoots the shelf";
  }
}

TEST(Biquad, ZeroGainShapesPassTheSignalUnchanged)
{
  for (int type : {kBiquadPeak, kBiquadLowShelf, kBiquadHighShelf})
    for (double zero : {0.0, -0.0})
    {
      SCOPED_TRACE(::testing::Message() << "type " << type << " gain " << zero);
      Biquad q(type, 0.03, 0.28, zero);
      EXPECT_EQ(q.b0, 1.0);
      EXPECT_EQ(q.b1, q.a1);
      EXPECT_EQ(q.b2, q.a2);
      float maxError = 0.0f;
      for (int i = 0; i < 2000; ++i)
      {
        const float x = static_cast<float>(std::sin(0.37 * i) * 0.8);
        maxError = std::max(maxError, std::fabs(q.Process(x) - x));
      }
      EXPECT_LE(maxError, 1.2e-7f) << "to within the last bit of a float near 1";
    }
}

TEST(Biquad, ACutExactlyUndoesTheBoostOfTheSameSize)
{
  struct Case
  {
    int type;
    double frequency, q, gainDb;
  };
  const Case cases[] = {
    {kBiquadPeak, 850.0 / 48000, 0.28, 6.0}, {kBiquadPeak, 0.2, 3.0, 17.5},
    {kBiquadLowShelf, 100.0 / 48000, 0.8, 3.0}, {kBiquadLowShelf, 0.1, 0.5, 12.0},
    {kBiquadHighShelf, 4000.0 / 48000, 0.28, 1.7}, {kBiquadHighShelf, 0.01, 1.2, 9.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " gain " << c.gainDb);
    const Biquad boost(c.type, c.frequency, c.q, c.gainDb), cut(c.type, c.frequency, c.q, -c.gainDb);
    // Numerator and denominator are exchanged: cascaded, the two are unity at every frequency.
    for (double f = 0.0; f <= 0.5; f += 0.0125)
      EXPECT_NEAR(Gain(boost, f) * Gain(cut, f), 1.0, 1e-12) << "f " << f;
    // And the cut is indeed a cut wherever the boost boosts.
    EXPECT_LT(Gain(cut, c.type == kBiquadLowShelf ? 0.0 : c.type == kBiquadHighShelf ? 0.5 : c.frequency), 1.0);
  }

  // Run as signal: the cascade's impulse response is a unit impulse to float precision.
  Biquad boost(kBiquadPeak, 0.05, 0.7, 6.0), cut(kBiquadPeak, 0.05, 0.7, -6.0);
  for (int i = 0; i < 200; ++i)
  {
    const float y = cut.Process(boost.Process(i == 0 ? 1.0f : 0.0f));
    EXPECT_NEAR(y, i == 0 ? 1.0 : 0.0, 2e-7) << i;
  }
}

TEST(Biquad, ProcessingFollowsTheDesignedResponse)
{
  // Float rounding of input and output limits the agreement to single precision.
  const Biquad designs[] = {Biquad(kBiquadPeak, 850.0 / 48000, 0.28, 2.0), Biquad(kBiquadLowShelf, 0.02, 0.8, -6.0),
                            Biquad(kBiquadHighShelf, 0.1, 0.5, 4.0), Biquad(kBiquadBandpass, 0.05, 2.0, 0.0),
                            Biquad(kBiquadNotch, 0.2, 1.0, 0.0), Biquad(kBiquadHighpass, 0.03, 0.707, 0.0)};
  for (Biquad q : designs)
  {
    std::vector<double> h(4000);
    Biquad run = q;
    for (size_t i = 0; i < h.size(); ++i)
      h[i] = run.Process(i == 0 ? 1.0f : 0.0f);
    for (double f : {0.0, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.45})
      EXPECT_NEAR(testutil::FirMagnitude(h, f), Gain(q, f), 2e-6) << "type " << q.type << " f " << f;
  }
}

TEST(Biquad, UnknownTypeKeepsThePreviousCoefficients)
{
  for (int badType : {7, -1, 100, -2147483647 - 1})
  {
    Biquad q(kBiquadPeak, 0.1, 0.5, 6.0);
    const Biquad before = q;
    q.SetType(badType);
    EXPECT_EQ(q.type, badType) << "the value is stored even though no design runs";
    EXPECT_EQ(q.b0, before.b0);
    EXPECT_EQ(q.b1, before.b1);
    EXPECT_EQ(q.b2, before.b2);
    EXPECT_EQ(q.a1, before.a1);
    EXPECT_EQ(q.a2, before.a2);
    q.SetFrequency(0.2); // still no design while the type is unknown
    EXPECT_EQ(q.b0, before.b0);
  }
}

TEST(Biquad, SingleSettersRedesignLikeSet)
{
  Biquad a, b;
  a.Set(kBiquadHighShelf, 0.08, 0.28, 1.7);
  b.SetType(kBiquadHighShelf);
  b.SetFrequency(0.08);
  b.SetQ(0.28);
  b.SetGainDb(1.7);
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.a1, b.a1);
  EXPECT_EQ(a.a2, b.a2);
}

TEST(Biquad, RedesignKeepsTheRunningState)
{
  Biquad reference(kBiquadLowShelf, 0.01, 0.8, -3.0);
  Biquad redesigned = reference;
  std::vector<float> in(300);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));

  for (size_t i = 0; i < in.size(); ++i)
  {
    if (i % 64 == 0) // the plug-in redesigns once per block
      redesigned.Set(kBiquadLowShelf, 0.01, 0.8, -3.0);
    ASSERT_EQ(redesigned.Process(in[i]), reference.Process(in[i])) << "sample " << i;
  }

  // With new values the output continues from the old history: on silence the section keeps
  // ringing instead of starting from rest.
  const double held = reference.z1;
  ASSERT_NE(held, 0.0);
  reference.Set(kBiquadPeak, 0.2, 2.0, 6.0);
  EXPECT_EQ(reference.z1, held);
  EXPECT_EQ(reference.Process(0.0f), static_cast<float>(held));
}

TEST(Biquad, SectionsHandSinglePrecisionValuesAlongACascade)
{
  Biquad first(kBiquadPeak, 0.05, 0.5, 3.0), second(kBiquadLowShelf, 0.01, 0.8, -3.0);
  for (int i = 0; i < 50; ++i)
  {
    const float y = second.Process(first.Process(static_cast<float>(std::cos(0.3 * i))));
    EXPECT_EQ(static_cast<double>(y), static_cast<double>(static_cast<float>(y)));
  }
}

} // namespace

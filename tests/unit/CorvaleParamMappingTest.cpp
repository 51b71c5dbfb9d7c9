// How parameter values become processing state, observed from outside: the gain steps and the
// output trim through the rendered audio, the latency report for every switch combination,
// and the rejection of a NaN value.

#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace testutil;

namespace {

// ---------------------------------------------------------------------------------------------
// Gain: the stage is y = S(g k x) / (g k), and everything around it is linear. So rendering
// x with factor g gives 1/g of rendering g x with factor 1: the factor a step selects can be
// read from the audio, without looking inside.

struct GainStep
{
  int step;
  int factor;
};
const GainStep kGainSteps[] = {{0, 1},    {1, 1},    {2, 3},    {3, 5},    {4, 10},   {5, 17},  {6, 31},
                               {7, 56},   {8, 100},  {9, 177},  {10, 316}, {11, 562}, {12, 1000}};

Stereo Scaled(const Stereo& in, double factor)
{
  Stereo out = in;
  for (size_t i = 0; i < in.size(); ++i)
  {
    out.l[i] *= factor;
    out.r[i] *= factor;
  }
  return out;
}

void ExpectScaledCopy(const std::vector<double>& scaledInputRender, const std::vector<double>& render, double factor,
                      const std::string& what)
{
  const double peak = MaxAbs(scaledInputRender);
  ASSERT_GT(peak, 0.0);
  double worst = 0.0;
  for (size_t i = 0; i < render.size(); ++i)
    worst = std::max(worst, std::fabs(scaledInputRender[i] - factor * render[i]));
  // Single-precision rounding at the entry and in the colouring sections is all that may differ.
  EXPECT_LT(worst, 2e-6 * peak) << what;
}

TEST(CorvaleGain, EachStepDrivesTheAmplifierByItsFactor)
{
  const Stereo in = TestSignal(3000); // peaks near 0.5: the higher steps saturate hard
  for (int mic : {0, 1})
  {
    for (const GainStep& g : kGainSteps)
    {
      Plugin stepped({{corvale::kGain, static_cast<double>(g.step)}, {corvale::kMicPre, static_cast<double>(mic)}});
      Plugin unity({{corvale::kGain, 0.0}, {corvale::kMicPre, static_cast<double>(mic)}});
      const Stereo y = stepped.Render(in);
      const Stereo yUnity = unity.Render(Scaled(in, g.factor));
      const std::string what = "step " + std::to_string(g.step) + " factor " + std::to_string(g.factor) +
                               (mic ? " mic" : " line");
      ExpectScaledCopy(yUnity.l, y.l, g.factor, what);
      ExpectScaledCopy(yUnity.r, y.r, g.factor, what);
    }
  }
}

TEST(CorvaleGain, TheTwoLowestStepsAreTheSameFactor)
{
  const Stereo in = TestSignal(2000);
  Plugin a({{corvale::kGain, 0.0}}), b({{corvale::kGain, 1.0}}), c({{corvale::kGain, 2.0}});
  const Stereo ya = a.Render(Scaled(in, 100.0)), yb = b.Render(Scaled(in, 100.0)), yc = c.Render(Scaled(in, 100.0));
  EXPECT_EQ(FirstDifference(ya.l, yb.l), -1);
  EXPECT_NE(FirstDifference(ya.l, yc.l), -1);
}

TEST(CorvaleGain, SmallSignalsLeaveAtTheSameLevelWhateverTheStep)
{
  // The gain sets how hard the amplifier is pushed, not the output level.
  const Stereo in = Both(Sine(2000, 1000.0, 1e-4));
  Plugin reference({{corvale::kGain, 0.0}});
  const Stereo yRef = reference.Render(in);
  for (const GainStep& g : kGainSteps)
  {
    Plugin p({{corvale::kGain, static_cast<double>(g.step)}});
    const Stereo y = p.Render(in);
    double worst = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
      worst = std::max(worst, std::fabs(y.l[i] - yRef.l[i]));
    EXPECT_LT(worst, 1e-3 * MaxAbs(yRef.l)) << "step " << g.step;
  }
}

// ---------------------------------------------------------------------------------------------
// Output trim

TEST(CorvaleOutputTrim, ScalesTheProcessedSignalByItsDecibels)
{
  const Settings rows[] = {
    {},                                                                   // amplifier only
    {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}, {corvale::kLpf, 2}}, // filters only
    {{corvale::kFilterBypass, 1}, {corvale::kGain, 10}, {corvale::kOversampling, 1}, {corvale::kHpf, 1}},
  };
  const Stereo in = TestSignal(3000);
  for (size_t r = 0; r < std::size(rows); ++r)
  {
    Plugin flat(rows[r]);
    const Stereo yFlat = flat.Render(in);
    for (double db : {-24.0, -6.5, 0.04, 12.0, 24.0})
    {
      Settings s = rows[r];
      s.push_back({corvale::kOutput, db});
      Plugin trimmed(s);
      const Stereo y = trimmed.Render(in);
      const double factor = std::pow(10.0, db / 20.0);
      double worst = 0.0;
      for (size_t i = 0; i < y.size(); ++i)
        worst = std::max(worst, std::fabs(y.l[i] - factor * yFlat.l[i]));
      EXPECT_LT(worst, 1e-6 * MaxAbs(y.l)) << "row " << r << " trim " << db << " dB";
    }
  }
}

TEST(CorvaleOutputTrim, ZeroDecibelsIsExactlyUnity)
{
  const Stereo in = TestSignal(1000);
  Plugin a, b({{corvale::kOutput, 0.0}}), c({{corvale::kOutput, -0.0}});
  const Stereo ya = a.Render(in), yb = b.Render(in), yc = c.Render(in);
  EXPECT_EQ(FirstDifference(ya.l, yb.l), -1);
  EXPECT_EQ(FirstDifference(ya.l, yc.l), -1);
}

TEST(CorvaleOutputTrim, AChangeGlidesInsteadOfJumping)
{
  const Stereo in = TestSignal(6000);
  const Stereo first{std::vector<double>(in.l.begin(), in.l.begin() + 1000), std::vector<double>(in.r.begin(), in.r.begin() + 1000)};
  const Stereo rest{std::vector<double>(in.l.begin() + 1000, in.l.end()), std::vector<double>(in.r.begin() + 1000, in.r.end())};

  Plugin gliding, settled;
  gliding.Render(first);
  settled.Render(first);
  gliding.Apply(corvale::kOutput, -24.0);
  settled.Apply(corvale::kOutput, -24.0);
  settled->OnReset(); // jumps straight to the new trim
  const Stereo yGliding = gliding.Render(rest), ySettled = settled.Render(rest);

  const double level = MaxAbs(ySettled.l);
  // On the first sample the trim has barely left 0 dB...
  EXPECT_GT(std::fabs(yGliding.l[0] - ySettled.l[0]), 3.0 * std::fabs(ySettled.l[0]));
  // ...and within a few milliseconds it is at -24 dB (the colouring's memory of the louder
  // samples dies away more slowly, hence the tolerance).
  double lateDifference = 0.0;
  for (size_t i = 2000; i < yGliding.size(); ++i)
    lateDifference = std::max(lateDifference, std::fabs(yGliding.l[i] - ySettled.l[i]));
  EXPECT_LT(lateDifference, 0.01 * level);
}

// ---------------------------------------------------------------------------------------------
// Latency

struct LatencyCase
{
  int filterIn, preampIn, oversampling, lpf;
  int expected;
};

std::vector<LatencyCase> AllLatencyCases()
{
  std::vector<LatencyCase> cases;
  for (int filterIn : {0, 1})
    for (int preampIn : {0, 1})
      for (int os : {0, 1})
        for (int lpf = 0; lpf <= 4; ++lpf)
          cases.push_back({filterIn, preampIn, os, lpf, (filterIn && lpf ? 17 : 0) + (preampIn && os ? 64 : 0)});
  return cases;
}

Settings LatencySettings(const LatencyCase& c)
{
  return {{corvale::kFilterBypass, static_cast<double>(c.filterIn)},
          {corvale::kPreampBypass, static_cast<double>(c.preampIn)},
          {corvale::kOversampling, static_cast<double>(c.oversampling)},
          {corvale::kLpf, static_cast<double>(c.lpf)}};
}

std::string Describe(const LatencyCase& c)
{
  return "filter " + std::to_string(c.filterIn) + " preamp " + std::to_string(c.preampIn) + " oversampling " +
         std::to_string(c.oversampling) + " lpf " + std::to_string(c.lpf);
}

TEST(CorvaleLatency, ReportedAfterABlockForEverySwitchCombination)
{
  for (const LatencyCase& c : AllLatencyCases())
  {
    Plugin p(LatencySettings(c));
    EXPECT_EQ(p->GetLatency(), 0) << "nothing is reported before the first block";
    p.Render(Both(Sine(64, 440.0, 0.1)), 64);
    EXPECT_EQ(p->GetLatency(), c.expected) << Describe(c);
    EXPECT_EQ(p->CurrentLatency(), c.expected) << Describe(c);
  }
}

TEST(CorvaleLatency, AnEmptyBlockReportsTheCurrentLatencyToo)
{
  Plugin p;
  for (const LatencyCase& c : AllLatencyCases())
  {
    p.Apply(LatencySettings(c));
    p.EmptyBlock(0);
    EXPECT_EQ(p->GetLatency(), c.expected) << Describe(c) << " after a 0-frame block";
  }
  for (const LatencyCase& c : AllLatencyCases())
  {
    p.Apply(LatencySettings(c));
    p.EmptyBlock(-3);
    EXPECT_EQ(p->GetLatency(), c.expected) << Describe(c) << " after a negative-length block";
  }
}

TEST(CorvaleLatency, LargestReportIs81)
{
  int largest = 0;
  for (const LatencyCase& c : AllLatencyCases())
    largest = std::max(largest, c.expected);
  EXPECT_EQ(largest, 81);
  Plugin p({{corvale::kFilterBypass, 1}, {corvale::kLpf, 4}, {corvale::kOversampling, 1}});
  p.EmptyBlock();
  EXPECT_EQ(p->GetLatency(), 81);
}

TEST(CorvaleLatency, MatchesWhereAnImpulseComesOut)
{
  // The colouring and high-pass sections are minimum-phase, so an impulse's peak sits where the
  // rate changers put it. The 2 kHz low-pass adds group delay of its own; 8 kHz does not.
  struct Case
  {
    const char* what;
    Settings settings;
  };
  const Case cases[] = {
    {"amplifier", {}},
    {"amplifier oversampled", {{corvale::kOversampling, 1}}},
    {"filters with 8 kHz low-pass", {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}, {corvale::kLpf, 1}}},
    {"both, 8 kHz, oversampled", {{corvale::kFilterBypass, 1}, {corvale::kLpf, 1}, {corvale::kOversampling, 1}}},
    {"oversampling with the amplifier out", {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}, {corvale::kOversampling, 1}}},
  };
  for (const Case& c : cases)
  {
    Plugin p(c.settings);
    std::vector<double> x(400, 0.0);
    x[100] = 0.5;
    const Stereo y = p.Render(Both(x), 512);
    size_t peak = 0;
    for (size_t i = 0; i < y.size(); ++i)
      if (std::fabs(y.l[i]) > std::fabs(y.l[peak]))
        peak = i;
    EXPECT_EQ(static_cast<int>(peak) - 100, p->GetLatency()) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Values that carry no position

TEST(CorvaleParamMend, ANaNValueChangesNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Non-default settings, so that a NaN turned into any position would be heard.
  const Settings base = {{corvale::kGain, 9},       {corvale::kOutput, -7.5},        {corvale::kHpf, 2},
                         {corvale::kLpf, 3},        {corvale::kFilterBypass, 1},     {corvale::kPreampBypass, 1},
                         {corvale::kMicPre, 0},     {corvale::kPhase, 0},            {corvale::kOversampling, 1}};
  const Stereo in = TestSignal(2000);
  Plugin control(base);
  const Stereo yControl = control.Render(in);
  for (int index = 0; index < corvale::kNumParams; ++index)
  {
    for (bool resetAfter : {false, true})
    {
      Plugin p(base);
      p->GetParam(index)->Set(nan);
      p->OnParamChange(index, iplug::kHost);
      if (resetAfter)
        p->OnReset();
      const Stereo y = p.Render(in);
      EXPECT_EQ(FirstDifference(y.l, yControl.l), -1) << p->GetParam(index)->GetName() << (resetAfter ? " + reset" : "");
      EXPECT_EQ(FirstDifference(y.r, yControl.r), -1) << p->GetParam(index)->GetName();
      EXPECT_EQ(p->GetLatency(), control->GetLatency());
    }
  }
}

TEST(CorvaleParamMend, AChangeAnnouncedForAnUnknownIndexChangesNothing)
{
  const Stereo in = TestSignal(1000);
  Plugin control({{corvale::kGain, 7}}), p({{corvale::kGain, 7}});
  for (int index : {-1, 9, 10, 1000})
    p->OnParamChange(index, iplug::kHost);
  p->OnReset();
  EXPECT_EQ(FirstDifference(p.Render(in).l, control.Render(in).l), -1);
}

TEST(CorvaleParamMend, ProcessingBeforeAnyChangeSoundsLikeTheDefaults)
{
  // A host may process before it has announced the parameters; the instance then behaves as
  // if the nine defaults had been delivered.
  const Stereo in = TestSignal(2000);
  Plugin silent({}, 48000.0, true);
  Plugin told({}, 48000.0, false);
  for (int i = 0; i < corvale::kNumParams; ++i)
    told->OnParamChange(i, iplug::kHost);
  told->OnReset();
  const Stereo a = silent.Render(in), b = told.Render(in);
  EXPECT_EQ(FirstDifference(a.l, b.l), -1);
  EXPECT_EQ(FirstDifference(a.r, b.r), -1);
}

} // namespace

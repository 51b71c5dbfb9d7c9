// The parameter object's rules (constrain, normalised mapping, display, text entry) and the
// plug-in's nine-parameter table as a Corvale instance declares it.

#include "PluginHarness.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using corvale::EParams;
using iplug::IParam;

namespace {

// Each test gets a fresh Corvale built from a default InstanceInfo; P dereferences GetParam
// without a check, so it takes only indices 0 to 8.
class DeclaredParams : public ::testing::Test
{
protected:
  Corvale plug{iplug::InstanceInfo{}};
  const IParam& P(int index) const { return *plug.GetParam(index); }
};

// ---------------------------------------------------------------------------------------------
// The table

struct ExpectedParam
{
  int index;
  const char* name;
  IParam::EParamType kind;
  double min, max, defaultValue, step;
  const char* label;
  int precision;
  // Pairs of value and shown text, in the order they are declared; an empty list means the
  // parameter shows plain numbers.
  std::vector<std::pair<double, std::string>> texts;
};

const std::vector<ExpectedParam>& Table()
{
  // Gain's text for step v reads (5v - 20) dB, so its default of 4 shows 0dB; Output is the only
  // real-valued row, with step 0.1 and one decimal.
  static const std::vector<ExpectedParam> table = {
    {corvale::kGain, "Gain", IParam::kTypeInt, 0, 12, 4, 1, "", 0,
     {{0, "-20dB"}, {1, "-15dB"}, {2, "-10dB"}, {3, "-5dB"}, {4, "0dB"}, {5, "5dB"}, {6, "10dB"},
      {7, "15dB"}, {8, "20dB"}, {9, "25dB"}, {10, "30dB"}, {11, "35dB"}, {12, "40dB"}}},
    {corvale::kOutput, "Output", IParam::kTypeDouble, -24.0, 24.0, 0.0, 0.1, "dB", 1, {}},
    {corvale::kHpf, "Highpass Filter", IParam::kTypeInt, 0, 4, 0, 1, "", 0,
     {{0, "OFF"}, {1, "45Hz"}, {2, "70Hz"}, {3, "160Hz"}, {4, "360Hz"}}},
    {corvale::kLpf, "Lowpass Filter", IParam::kTypeInt, 0, 4, 0, 1, "", 0,
     {{0, "OFF"}, {1, "8kHz"}, {2, "6kHz"}, {3, "4kHz"}, {4, "2kHz"}}},
    {corvale::kFilterBypass, "Filter Bypass", IParam::kTypeInt, 0, 1, 0, 1, "", 0, {}},
    {corvale::kPreampBypass, "Preamp Bypass", IParam::kTypeInt, 0, 1, 1, 1, "", 0, {}},
    {corvale::kMicPre, "Mic Pre", IParam::kTypeInt, 0, 1, 0, 1, "", 0, {}},
    {corvale::kPhase, "Phase", IParam::kTypeInt, 0, 1, 0, 1, "", 0, {}},
    {corvale::kOversampling, "Oversampling", IParam::kTypeInt, 0, 1, 0, 1, "", 0,
     {{0, "Oversampling Off"}, {1, "Oversampling On"}}},
  };
  return table;
}

TEST_F(DeclaredParams, NineParametersAndNoMore)
{
  EXPECT_EQ(corvale::kNumParams, 9);
  EXPECT_EQ(plug.NParams(), 9);
  // Indices past either end give nullptr rather than a parameter.
  EXPECT_EQ(plug.GetParam(9), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
}

TEST_F(DeclaredParams, EachParameterIsDeclaredAsTabled)
{
  ASSERT_EQ(Table().size(), 9u);
  for (const ExpectedParam& e : Table())
  {
    SCOPED_TRACE(e.name);
    const IParam& p = P(e.index);
    EXPECT_EQ(p.GetName(), e.name);
    EXPECT_EQ(p.Type(), e.kind);
    EXPECT_EQ(p.GetMin(), e.min);
    EXPECT_EQ(p.GetMax(), e.max);
    EXPECT_EQ(p.GetDefault(), e.defaultValue);
    EXPECT_EQ(p.Value(), e.defaultValue) << "a parameter holds its default from declaration on";
    EXPECT_EQ(p.GetStep(), e.step);
    EXPECT_EQ(p.GetLabel(), e.label);
    EXPECT_EQ(p.GetGroup(), "");
    EXPECT_EQ(p.GetDisplayPrecision(), e.precision);
    EXPECT_TRUE(p.GetCanAutomate());
    // Every integer parameter is stepped; the real-valued trim is not, so it keeps any value.
    EXPECT_EQ(p.GetStepped(), e.kind == IParam::kTypeInt);
    // No declared parameter uses the sign or negate display flags.
    EXPECT_EQ(p.GetFlags() & (IParam::kFlagNegateDisplay | IParam::kFlagSignDisplay), 0);
    EXPECT_EQ(p.GetUnit(), iplug::kUnitCustom);

    const auto& texts = p.GetDisplayTexts();
    // Texts are compared by position, so the declared order of value/text pairs is part of what is
    // checked.
    ASSERT_EQ(texts.size(), e.texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
      EXPECT_EQ(texts[i].value, e.texts[i].first);
      EXPECT_EQ(texts[i].text, e.texts[i].second);
      EXPECT_LE(texts[i].text.size(), 31u) << "fits the framework's 32-byte text field";
    }
    EXPECT_LE(p.GetName().size(), 31u);
  }
}

TEST_F(DeclaredParams, DefaultsShowAsTheUserExpects)
{
  // Parameters with texts show the text for their default; those without show the bare number at
  // their precision, with no label attached.
  EXPECT_EQ(P(corvale::kGain).GetDisplay(), "0dB");
  EXPECT_EQ(P(corvale::kOutput).GetDisplay(), "0.0");
  EXPECT_EQ(P(corvale::kHpf).GetDisplay(), "OFF");
  EXPECT_EQ(P(corvale::kLpf).GetDisplay(), "OFF");
  EXPECT_EQ(P(corvale::kFilterBypass).GetDisplay(), "0");
  EXPECT_EQ(P(corvale::kPreampBypass).GetDisplay(), "1");
  EXPECT_EQ(P(corvale::kOversampling).GetDisplay(), "Oversampling Off");
  // The normalised value is (value - min) / (max - min): for Gain 4 / 12, and for Output (0 + 24)
  // / 48 = 0.5.
  EXPECT_DOUBLE_EQ(P(corvale::kGain).GetNormalized(), 4.0 / 12.0);
  EXPECT_EQ(P(corvale::kOutput).GetNormalized(), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Constrain, set and the normalised mapping on the declared parameters

struct ValueCase
{
  int index;
  double in;
  double expected;
};

TEST_F(DeclaredParams, ConstrainRoundsStepsHalvesAwayFromZeroAndClamps)
{
  // Stepped parameters round to the nearest step, with halves going away from zero, and are then
  // clamped, so Hpf 2.5 gives 3 and Gain 12.5 rounds to 13 and is clamped to 12; Output is not
  // stepped, so any in-range value passes unchanged.
  const ValueCase cases[] = {
    {corvale::kHpf, 2.6, 3.0},     {corvale::kHpf, 2.5, 3.0},     {corvale::kHpf, 2.49, 2.0},
    {corvale::kHpf, 0.5, 1.0},     {corvale::kGain, -1.0, 0.0},   {corvale::kGain, -0.4, 0.0},
    {corvale::kGain, 12.5, 12.0},  {corvale::kGain, 1e9, 12.0},   {corvale::kPhase, 0.5, 1.0},
    {corvale::kPhase, 0.49, 0.0},  {corvale::kOutput, 30.0, 24.0}, {corvale::kOutput, -30.0, -24.0},
    {corvale::kOutput, 0.04, 0.04}, {corvale::kOutput, -23.99, -23.99},
    {corvale::kOutput, 3.14159, 3.14159},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(P(c.index).Constrain(c.in), c.expected) << P(c.index).GetName() << " constrain(" << c.in << ")";
}

TEST_F(DeclaredParams, NaNPassesConstrainButIsNeverSet)
{
  // Constrain leaves a NaN as it is, so setting one must refuse it: every parameter keeps the
  // value it had, through the plain and the normalised set alike.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each held value lies in its range and differs from that parameter's default, so a set that
  // fell back to the default would fail here.
  const double held[corvale::kNumParams] = {7, -3.5, 2, 4, 1, 0, 1, 1, 1};
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    EXPECT_TRUE(std::isnan(P(i).Constrain(nan))) << P(i).GetName();
    plug.GetParam(i)->Set(held[i]);
    plug.GetParam(i)->Set(nan);
    EXPECT_EQ(P(i).Value(), held[i]) << P(i).GetName();
    plug.GetParam(i)->SetNormalized(nan);
    EXPECT_EQ(P(i).Value(), held[i]) << P(i).GetName();
  }
}

TEST_F(DeclaredParams, InfinitiesLandOnTheRangesEnds)
{
  const double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    // Infinities are clamped to the ends of the range through both the plain and the normalised
    // set.
    plug.GetParam(i)->Set(inf);
    EXPECT_EQ(P(i).Value(), P(i).GetMax()) << P(i).GetName();
    plug.GetParam(i)->Set(-inf);
    EXPECT_EQ(P(i).Value(), P(i).GetMin()) << P(i).GetName();
    plug.GetParam(i)->SetNormalized(inf);
    EXPECT_EQ(P(i).Value(), P(i).GetMax()) << P(i).GetName();
    plug.GetParam(i)->SetNormalized(-inf);
    EXPECT_EQ(P(i).Value(), P(i).GetMin()) << P(i).GetName();
  }
}

TEST_F(DeclaredParams, AValueBetweenStepsIsHeldRounded)
{
  // 2.6 is stored as 3, and Hpf's text for 3 is 160Hz; Gain 8.7 is stored as 9, which shows (5 * 9
  // - 20) = 25 dB.
  plug.GetParam(corvale::kHpf)->Set(2.6);
  EXPECT_EQ(P(corvale::kHpf).Value(), 3.0);
  EXPECT_EQ(P(corvale::kHpf).GetDisplay(), "160Hz");
  plug.GetParam(corvale::kGain)->Set(8.7);
  EXPECT_EQ(P(corvale::kGain).Value(), 9.0);
  EXPECT_EQ(P(corvale::kGain).GetDisplay(), "25dB");
  plug.GetParam(corvale::kOutput)->Set(-6.05);
  EXPECT_EQ(P(corvale::kOutput).Value(), -6.05) << "the trim is continuous; the step only sets the display";
  EXPECT_EQ(P(corvale::kOutput).GetDisplay(), "-6.0"); // printf rounding of the nearest double
}

TEST_F(DeclaredParams, FromNormalised)
{
  // FromNormalized maps min + n * (max - min) and then constrains the result: Lpf 0.375 * 4 = 1.5
  // becomes 2, Output 1.5 gives 48 and is clamped to 24, and Hpf 1.2 gives 4.8 and is clamped to
  // 4.
  const ValueCase cases[] = {
    {corvale::kPhase, 0.49, 0.0},       {corvale::kPhase, 0.5, 1.0},       {corvale::kLpf, 1.0, 4.0},
    {corvale::kLpf, 0.0, 0.0},          {corvale::kLpf, 0.375, 2.0},       {corvale::kGain, 0.5, 6.0},
    {corvale::kGain, 4.0 / 12.0, 4.0},  {corvale::kOutput, 0.0, -24.0},    {corvale::kOutput, 1.0, 24.0},
    {corvale::kOutput, 0.5, 0.0},       {corvale::kOutput, 0.25, -12.0},   {corvale::kOutput, 1.5, 24.0},
    {corvale::kOutput, -0.5, -24.0},    {corvale::kHpf, 1.2, 4.0},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(P(c.index).FromNormalized(c.in), c.expected) << P(c.index).GetName() << " from " << c.in;

  // Every real trim value is reachable: nothing rounds it to the 0.1 step.
  EXPECT_DOUBLE_EQ(P(corvale::kOutput).FromNormalized(0.501), -24.0 + 48.0 * 0.501);
}

TEST_F(DeclaredParams, ToNormalised)
{
  // ToNormalized constrains before mapping: Output 36 is clamped to 24 and gives 1.0, Phase 0.3
  // rounds to 0 and gives 0, and Gain 5.6 rounds to 6 and gives 6 / 12.
  const ValueCase cases[] = {
    {corvale::kOutput, 36.0, 1.0},  {corvale::kOutput, -99.0, 0.0}, {corvale::kOutput, 0.0, 0.5},
    {corvale::kOutput, 12.0, 0.75}, {corvale::kGain, 6.0, 0.5},     {corvale::kGain, 12.0, 1.0},
    {corvale::kHpf, 2.0, 0.5},      {corvale::kPhase, 1.0, 1.0},    {corvale::kPhase, 0.3, 0.0},
    {corvale::kGain, 5.6, 0.5},  // constrained to 6 first
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(P(c.index).ToNormalized(c.in), c.expected) << P(c.index).GetName() << " to normalised " << c.in;
}

TEST_F(DeclaredParams, NormalisedRoundTripOfEveryStep)
{
  // Every parameter except the continuous Output trim is stepped by 1, so each whole value from
  // min to max must come back unchanged from a normalised round trip.
  for (int index : {corvale::kGain, corvale::kHpf, corvale::kLpf, corvale::kFilterBypass, corvale::kPreampBypass,
                    corvale::kMicPre, corvale::kPhase, corvale::kOversampling})
  {
    const IParam& p = P(index);
    for (double v = p.GetMin(); v <= p.GetMax(); v += 1.0)
      EXPECT_EQ(p.FromNormalized(p.ToNormalized(v)), v) << p.GetName() << " " << v;
  }
}

TEST_F(DeclaredParams, SetNormalisedStoresTheConstrainedValue)
{
  // 0.5 maps to 6 on Gain's 0 to 12 range, and its text is (5 * 6 - 20) = 10 dB.
  plug.GetParam(corvale::kGain)->SetNormalized(0.5);
  EXPECT_EQ(P(corvale::kGain).Value(), 6.0);
  EXPECT_EQ(P(corvale::kGain).GetDisplay(), "10dB");
  plug.GetParam(corvale::kOutput)->SetNormalized(0.0);
  EXPECT_EQ(P(corvale::kOutput).Value(), -24.0);
}

// ---------------------------------------------------------------------------------------------
// Display

struct DisplayCase
{
  int index;
  double value;
  bool normalised;
  bool useTexts;
  const char* expected;
};

TEST_F(DeclaredParams, DisplayOfValues)
{
  // With normalised set, the value is first mapped to the range: Lpf 1.0 gives 4, shown as 2kHz.
  // With useTexts off, only the number is shown. A value that has no text, such as Gain 2.5 or the
  // out-of-range -2.5, is printed at precision 0 without being clamped.
  const DisplayCase cases[] = {
    {corvale::kOutput, -0.0, false, true, "0.0"},
    {corvale::kOutput, -24.0, false, true, "-24.0"},
    {corvale::kOutput, 24.0, false, true, "24.0"},
    {corvale::kOutput, 0.04, false, true, "0.0"},
    {corvale::kOutput, -0.04, false, true, "-0.0"}, // only an exact zero loses its sign
    {corvale::kOutput, 3.14159, false, true, "3.1"},
    {corvale::kOutput, 0.5, true, true, "0.0"},
    {corvale::kOutput, 0.0, true, true, "-24.0"},
    {corvale::kMicPre, 1.0, false, true, "1"},
    {corvale::kMicPre, 0.0, false, true, "0"},
    {corvale::kPhase, 1.0, false, true, "1"},
    {corvale::kFilterBypass, 0.0, false, true, "0"},
    {corvale::kPreampBypass, 1.0, true, true, "1"},
    {corvale::kGain, 3.0, false, true, "-5dB"},
    {corvale::kGain, 12.0, false, true, "40dB"},
    {corvale::kGain, 0.5, true, true, "10dB"},
    {corvale::kGain, 3.0, false, false, "3"},
    {corvale::kGain, 2.5, false, true, "3"}, // no text for 2.5: the number, halves away from zero
    {corvale::kGain, -2.5, false, true, "-3"},
    {corvale::kHpf, 4.0, false, true, "360Hz"},
    {corvale::kHpf, 0.0, false, true, "OFF"},
    {corvale::kLpf, 1.0, false, true, "8kHz"},
    {corvale::kLpf, 1.0, true, true, "2kHz"},
    {corvale::kOversampling, 1.0, false, true, "Oversampling On"},
    {corvale::kOversampling, 0.0, false, false, "0"},
  };
  for (const DisplayCase& c : cases)
    EXPECT_EQ(P(c.index).GetDisplay(c.value, c.normalised, c.useTexts), c.expected)
      << P(c.index).GetName() << " value " << c.value << (c.normalised ? " (normalised)" : "");
}

TEST_F(DeclaredParams, EveryStepOfTheSelectorsShowsItsText)
{
  // Each declared text is set as the parameter's value and must then be its current display.
  for (const ExpectedParam& e : Table())
    for (const auto& [value, text] : e.texts)
    {
      plug.GetParam(e.index)->Set(value);
      EXPECT_EQ(P(e.index).GetDisplay(), text);
    }
}

TEST_F(DeclaredParams, DisplayLabelIsDbForOutputOnly)
{
  // Only Output has a label; the other parameters return an empty one.
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(P(i).GetDisplayLabel(), i == corvale::kOutput ? "dB" : "") << P(i).GetName();
  // -12.3 matches no display text, so the dB label is still returned.
  plug.GetParam(corvale::kOutput)->Set(-12.3);
  EXPECT_EQ(P(corvale::kOutput).GetDisplayLabel(), "dB");
}

// ---------------------------------------------------------------------------------------------
// Text entry

struct TextCase
{
  int index;
  const char* text;
  double expected;
};

TEST_F(DeclaredParams, TextToValue)
{
  // Text entry first looks for an exact display text; otherwise it reads a leading number, which
  // may have surrounding spaces, trailing units or an exponent, and constrains it. Here, text with
  // no leading number gives 0.
  const TextCase cases[] = {
    {corvale::kGain, "0dB", 4.0},
    {corvale::kGain, "-20dB", 0.0},
    {corvale::kGain, "40dB", 12.0},
    {corvale::kGain, "3", 3.0},
    {corvale::kGain, "2.6", 3.0},        // a number is constrained like any value
    {corvale::kGain, "-15dB", 1.0},      // the text wins over the leading number -15
    {corvale::kHpf, "OFF", 0.0},
    {corvale::kLpf, "OFF", 0.0},
    {corvale::kHpf, "160Hz", 3.0},
    {corvale::kLpf, "4kHz", 3.0},
    {corvale::kHpf, "8kHz", 4.0},        // not one of its texts: number 8, clamped
    {corvale::kOutput, "99", 24.0},
    {corvale::kOutput, "abc", 0.0},
    {corvale::kOutput, "", 0.0},
    {corvale::kOutput, "-3.5 dB", -3.5},
    {corvale::kOutput, "  12.25dB", 12.25},
    {corvale::kOutput, "-99", -24.0},
    {corvale::kOutput, "1e1", 10.0},
    {corvale::kOversampling, "Oversampling On", 1.0},
    {corvale::kMicPre, "1", 1.0},
    {corvale::kPhase, "yes", 0.0},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(P(c.index).StringToValue(c.text), c.expected) << P(c.index).GetName() << " \"" << c.text << "\"";
}

TEST_F(DeclaredParams, DisplayedTextReadsBackAsTheSameValue)
{
  // Each value from min to max, stepping by 1 for stepped parameters and by 0.5 for Output, must
  // survive being displayed and read back; Output's single decimal shows multiples of 0.5 exactly.
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const IParam& p = P(i);
    for (double v = p.GetMin(); v <= p.GetMax(); v += (p.GetStepped() ? 1.0 : 0.5))
      EXPECT_EQ(p.StringToValue(p.GetDisplay(v)), v) << p.GetName() << " " << p.GetDisplay(v);
  }
}

// ---------------------------------------------------------------------------------------------
// The initialisers' rules on a bare parameter object

TEST(ParamObject, KindIsSetOnlyByTheFirstInitialiser)
{
  // Only the first initialiser sets the kind; a later one still replaces the name and adds the
  // stepped flag.
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  p.InitDouble("x", 0.0, 0.0, 1.0, 0.01);
  EXPECT_EQ(p.Type(), IParam::kTypeDouble);
  p.InitInt("y", 1, 0, 4);
  EXPECT_EQ(p.Type(), IParam::kTypeDouble) << "a later initialiser keeps the first kind";
  EXPECT_EQ(p.GetName(), "y");
  EXPECT_TRUE(p.GetStepped());

  IParam q;
  q.InitInt("n", 2, 0, 4);
  EXPECT_EQ(q.Type(), IParam::kTypeInt);
  q.InitDouble("m", 0.5, 0.0, 1.0, 0.5);
  EXPECT_EQ(q.Type(), IParam::kTypeInt);
}

TEST(ParamObject, DisplayPrecisionFollowsTheStep)
{
  // Precision is the number of decimals the step needs: 0.25 needs 2, 1.5 needs 1, whole steps
  // need 0, and 1e-9 is capped at 6.
  const std::pair<double, int> cases[] = {{1.0, 0}, {0.1, 1}, {0.5, 1}, {0.25, 2},
                                          {0.001, 3}, {2.0, 0}, {1e-9, 6}, {1.5, 1}};
  for (const auto& [step, precision] : cases)
  {
    IParam p;
    p.InitDouble("p", 0.0, -10.0, 10.0, step);
    EXPECT_EQ(p.GetDisplayPrecision(), precision) << "step " << step;
  }
}

TEST(ParamObject, MaxIsAtLeastOneStepAboveMin)
{
  IParam p;
  // When max is not above min, max becomes min + step (2 + 0.5), and the default of 0 is
  // constrained up to 2.
  p.InitDouble("p", 0.0, 2.0, 1.0, 0.5);
  EXPECT_EQ(p.GetMin(), 2.0);
  EXPECT_EQ(p.GetMax(), 2.5);
  EXPECT_EQ(p.Value(), 2.0) << "the default is constrained into the range";
}

TEST(ParamObject, IntegerInitialiserAddsTheSteppedFlagAndStepOne)
{
  IParam p;
  // InitInt forces a step of 1 and ORs kFlagStepped into whatever flags are passed.
  p.InitInt("p", 3, -5, 5, "st", IParam::kFlagSignDisplay);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_EQ(p.GetFlags(), IParam::kFlagSignDisplay | IParam::kFlagStepped);
  EXPECT_EQ(p.Constrain(-2.5), -3.0) << "halves round away from zero below zero too";
  EXPECT_EQ(p.Constrain(2.5), 3.0);
  EXPECT_EQ(p.Constrain(-0.4), 0.0);
}

TEST(ParamObject, SteppedRoundingUsesTheStep)
{
  IParam p;
  // Rounding is to multiples of the 0.5 step: 0.75 is 1.5 steps, which rounds away from zero to 2
  // steps, giving 1.0; 0.7 is 1.4 steps, giving 0.5; 1.9 is 3.8 steps, giving 2.0.
  p.InitDouble("p", 0.0, -2.0, 2.0, 0.5, "", IParam::kFlagStepped);
  EXPECT_EQ(p.Constrain(0.75), 1.0);
  EXPECT_EQ(p.Constrain(-0.75), -1.0);
  EXPECT_EQ(p.Constrain(0.7), 0.5);
  EXPECT_EQ(p.Constrain(1.9), 2.0);
}

TEST(ParamObject, SignedAndNegatedDisplays)
{
  IParam p;
  // A 0.01 step gives two decimals; the sign flag adds a plus sign to positive values, and zero of
  // either sign shows no sign.
  p.InitDouble("p", 0.0, -10.0, 10.0, 0.01, "", IParam::kFlagSignDisplay);
  EXPECT_EQ(p.GetDisplay(1.5), "+1.50");
  EXPECT_EQ(p.GetDisplay(-1.5), "-1.50");
  EXPECT_EQ(p.GetDisplay(0.0), "0.00") << "zero carries no sign";
  EXPECT_EQ(p.GetDisplay(-0.0), "0.00");

  IParam n;
  // The negate flag displays the value with its sign flipped, except that zero stays 0.0.
  n.InitDouble("n", 0.0, -10.0, 10.0, 0.1, "", IParam::kFlagNegateDisplay);
  EXPECT_EQ(n.GetDisplay(2.0), "-2.0");
  EXPECT_EQ(n.GetDisplay(0.0), "0.0");
  EXPECT_EQ(n.StringToValue("3"), -3.0) << "typed text is read in the shown sense";

  IParam s;
  s.InitInt("s", 0, -5, 5, "", IParam::kFlagSignDisplay);
  EXPECT_EQ(s.GetDisplay(3.0), "3") << "the sign format applies only with decimals";
}

TEST(ParamObject, EmptyDisplayTextFallsBackToTheNumberAndTheLabel)
{
  IParam p;
  // Value 0 has a text; the first entry for value 1 is empty, so 1 shows its number; value 2 has
  // no entry at all. The label "st" is returned only while the current value has no text of its
  // own.
  p.InitInt("p", 0, 0, 3, "st");
  p.SetDisplayText(0, "zero");
  p.SetDisplayText(1, "");
  p.SetDisplayText(1, "one, later"); // the first entry for a value decides
  EXPECT_EQ(p.GetDisplay(0.0), "zero");
  EXPECT_EQ(p.GetDisplay(1.0), "1");
  EXPECT_EQ(p.GetDisplay(2.0), "2");
  EXPECT_EQ(p.GetDisplayLabel(), "");
  p.Set(1.0);
  EXPECT_EQ(p.GetDisplayLabel(), "st");
  p.Set(2.0);
  EXPECT_EQ(p.GetDisplayLabel(), "st");
  // Text entry still finds the later entry made for value 1.
  EXPECT_EQ(p.StringToValue("one, later"), 1.0);
}

} // namespace

// The parameter table: one row per index, every name a host or the command line knows it by
// unique, and the switches' words.
TEST(ParamTable, RowsAreInIndexOrderWithUniqueNamesAndTheirSwitchWords)
{
  // Each set catches a repeated name, symbol or option, because insert reports false for a value
  // it already holds.
  std::set<std::string> names, symbols, options;
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const corvale::ParamRow& row = corvale::kParams[i];
    // A row's index must equal its position, so kParams can be indexed directly by an EParams
    // value.
    EXPECT_EQ(row.index, i);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(symbols.insert(row.symbol).second) << row.symbol;
    EXPECT_TRUE(options.insert(row.option).second) << row.option;
  }
  // The two power switches put their section in at 1.
  EXPECT_STREQ(corvale::SwitchWord(corvale::kParams[corvale::kFilterBypass], 1.0), "in");
  EXPECT_STREQ(corvale::SwitchWord(corvale::kParams[corvale::kPreampBypass], 0.0), "out");
  EXPECT_STREQ(corvale::SwitchWord(corvale::kParams[corvale::kMicPre], 1.0), "on");
  EXPECT_STREQ(corvale::SwitchWord(corvale::kParams[corvale::kOversampling], 0.0), "off");
  // A value that is neither 0 nor 1, or a row that is not a switch, gives nullptr instead of a
  // word.
  EXPECT_EQ(corvale::SwitchWord(corvale::kParams[corvale::kPhase], 0.5), nullptr);
  EXPECT_EQ(corvale::SwitchWord(corvale::kParams[corvale::kGain], 1.0), nullptr);
}

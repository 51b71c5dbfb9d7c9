/*
 * Implements a parameter's initialisation, value constraint, normalised mapping, display text and
 * text parsing. Initialisation sets the range, step, flags and display function, and derives the
 * display precision from the step. Constrain snaps stepped values and clamps them to the range,
 * and both normalised values and parsed numbers pass through it. Display and parsing both consult
 * the value-to-text table first, so an entry's text reads back as exactly its value.
 */
#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace iplug {

namespace {

// The leading decimal number of a text ("30dB" -> 30, "-3.5 dB" -> -3.5), 0 when it has none.
// Deliberately decimal only: "inf", "nan" and hexadecimal floats are not numbers a user types
// into a parameter field.
double LeadingDecimal(const std::string& text)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  // start is taken before the sign, so leading blanks are dropped but the sign reaches strtod.
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    ++i, ++digits;
  if (i < text.size() && text[i] == '.')
  {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i, ++digits;
  }
  // A sign or point with no digit on either side, as in "-" or ".", is not a number.
  if (digits == 0)
    return 0.0;
  // An exponent counts only when it has at least one digit: "2e" and "2e+" read as 2, while "1e3x"
  // reads as 1000.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
  {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
      ++j;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9')
    {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9')
        ++j;
      i = j;
    }
  }
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

} // namespace

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     int flags, const char* group)
{
  // The type is set only while still unset, so the InitDouble call below keeps it as int.
  if (mType == kTypeNone)
    mType = kTypeInt;
  InitDouble(name, static_cast<double>(defaultVal), static_cast<double>(minVal), static_cast<double>(maxVal),
             1.0, label, flags | kFlagStepped, group, ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const ShapeLinear& shape,
                        EParamUnit unit, DisplayFunc displayFunc)
{
  if (mType == kTypeNone)
    mType = kTypeDouble;
  mName = name;
  mLabel = label;
  mGroup = group;
  mMin = minVal;
  // The range is widened to at least one step; for example, min 0, max 0 and step 1 give max 1.
  mMax = std::max(maxVal, minVal + step);
  mStep = step;
  mDefault = defaultVal;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunc = std::move(displayFunc);
  // Constrain reads the flags, step and range, so the default is stored only after all of them are
  // set.
  mValue.exchange(Constrain(defaultVal));

  mDisplayPrecision = 0;
  // Precision counts the decimal shifts until the step is whole, capped at 6: step 0.5 gives 1,
  // and step 1 gives 0.
  for (double s = step; s != std::floor(s) && mDisplayPrecision < 6; s *= 10.0)
    ++mDisplayPrecision;

  mShape = shape;
  mShape.Init(mMin, mMax);
}

void IParam::SetDisplayText(double value, const char* text)
{
  mDisplayTexts.push_back({value, text});
}

double IParam::Constrain(double v) const
{
  // Snapping is to multiples of the step counted from zero, before clamping; with step 0.5, 1.3
  // becomes round(2.6) * 0.5 = 1.5.
  if (GetStepped())
    v = std::round(v / mStep) * mStep;
  // Written as comparisons so that a NaN is neither clamped nor turned into a bound.
  if (v < mMin)
    v = mMin;
  if (v > mMax)
    v = mMax;
  return v;
}

double IParam::FromNormalized(double normalized) const
{
  // The normalised value maps linearly between the shape's bounds, and the result is snapped and
  // clamped by Constrain.
  return Constrain(mShape.min + normalized * (mShape.max - mShape.min));
}

double IParam::ToNormalized(double value) const
{
  const double n = (Constrain(value) - mShape.min) / (mShape.max - mShape.min);
  // The result is held to 0..1. A NaN comes out as 0 because both comparisons fail.
  return std::min(1.0, std::max(0.0, n));
}

const char* IParam::GetDisplayTextForValue(double value) const
{
  // Matching uses exact equality, and the first entry added wins over later ones with the same
  // value.
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.value == value)
      return entry.text.c_str();
  return nullptr;
}

std::string IParam::GetDisplay(double value, bool isNormalized, bool withDisplayText) const
{
  if (isNormalized)
    value = FromNormalized(value);

  // A display function takes precedence over both the display texts and the numeric formatting.
  if (mDisplayFunc)
  {
    std::string display;
    mDisplayFunc(value, display);
    return display;
  }

  if (withDisplayText)
  {
    const char* text = GetDisplayTextForValue(value);
    if (text && *text)
      return text;
  }

  double shown = (mFlags & kFlagNegateDisplay) ? -value : value;
  if (shown == 0.0)
    shown = 0.0; // no "-0.0"

  char buffer[128];
  // With no decimals the value is rounded to the nearest integer, with halves rounded away from
  // zero.
  if (mDisplayPrecision == 0)
    std::snprintf(buffer, sizeof buffer, "%lld", std::llround(shown));
  else if ((mFlags & kFlagSignDisplay) && shown != 0.0)
  {
    char format[16];
    // Builds a format such as "%+.2f" so that nonzero values show their sign; zero takes the plain
    // branch below.
    std::snprintf(format, sizeof format, "%%+.%df", mDisplayPrecision);
    std::snprintf(buffer, sizeof buffer, format, shown);
  }
  else
    std::snprintf(buffer, sizeof buffer, "%.*f", mDisplayPrecision, shown);
  return buffer;
}

std::string IParam::GetDisplayLabel() const
{
  const double v = Value();
  // A value outside the int range (only a NaN can be, after a damaged restore) has no text.
  const char* text = std::fabs(v) < 2147483647.0 ? GetDisplayTextForValue(std::trunc(v)) : nullptr;
  if (text && *text)
    return "";
  return mLabel;
}

double IParam::StringToValue(const std::string& text) const
{
  // An exact display-text match returns its value unconstrained and ahead of the type check.
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.text == text)
      return entry.value;

  if (mType != kTypeInt && mType != kTypeDouble)
    return 0.0;

  double v = LeadingDecimal(text);
  // With a negated display the typed number is negated back: "-3 dB" becomes 3 before Constrain.
  if (mFlags & kFlagNegateDisplay)
    v = -v;
  return Constrain(v);
}

} // namespace iplug

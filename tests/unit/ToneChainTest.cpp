// How a host sample enters the single-precision chain: with the anti-denormal offset, rounded
// to float, and as silence when it is not a number a float can carry.

#include "dsp/ToneChain.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

TEST(ChainEntry, AddsTheOffsetThenRoundsToSinglePrecision)
{
  EXPECT_EQ(tone::EnterChain(0.1, -1e-15), 0.1f);
  EXPECT_EQ(tone::EnterChain(0.0, 1e-15), static_cast<float>(1e-15));
  EXPECT_EQ(tone::EnterChain(0.0, -1e-15), static_cast<float>(-1e-15));
  EXPECT_EQ(tone::EnterChain(-1e-15, 1e-15), 0.0f);
  // The offset is added in double before the rounding, not to the rounded input.
  const double x = 1e-8 + 0.4e-15;
  EXPECT_EQ(tone::EnterChain(x, 1e-15), static_cast<float>(x + 1e-15));
}

TEST(ChainEntry, SamplesAFloatCannotCarryEnterAsSilence)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double overflow = 0x1.ffffffp127; // from here on the float rounding gives infinity
  struct Case
  {
    const char* what;
    double in;
    float expected;
  };
  const Case cases[] = {
    {"NaN", nan, 0.0f},
    {"+inf", inf, 0.0f},
    {"-inf", -inf, 0.0f},
    {"1e300", 1e300, 0.0f},
    {"-1e300", -1e300, 0.0f},
    {"the midpoint above FLT_MAX", overflow, 0.0f},
    {"just below that midpoint", std::nextafter(overflow, 0.0), FLT_MAX},
    {"FLT_MAX", FLT_MAX, FLT_MAX},
    {"-FLT_MAX", -FLT_MAX, -FLT_MAX},
    {"the largest double", DBL_MAX, 0.0f},
  };
  for (const Case& c : cases)
  {
    const float y = tone::EnterChain(c.in, 1e-15);
    EXPECT_EQ(y, c.expected) << c.what;
    EXPECT_TRUE(std::isfinite(y)) << c.what;
  }
}

} // namespace

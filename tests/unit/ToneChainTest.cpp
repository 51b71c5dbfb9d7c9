// How a host sample enters the single-precision chain: with the anti-denormal offset, rounded
// to float, and as silence when it is not a number a float can carry.

#include "dsp/ToneChain.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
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

TEST(ChainEntry, BothLanesAtOnceGiveEachChannelTheOneChannelEntry)
{
  // Every pairing of awkward values, in both lanes and with both signs of the offset: a lane
  // must never take its neighbour's value or test, and silence must be +0 as in one channel.
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,    -0.0,   -1e-15, 1e-15,         0.1,     -0.7,     FLT_MAX,
                           -FLT_MAX, 1e300, -1e300, 0x1.ffffffp127, std::nextafter(0x1.ffffffp127, 0.0),
                           DBL_MAX, inf,    -inf,   std::numeric_limits<double>::quiet_NaN()};
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  for (const double offset : {1e-15, -1e-15})
    for (const double left : values)
      for (const double right : values)
      {
        const Lanes entered = tone::EnterChain(Lanes(left, right), Lanes(offset));
        EXPECT_EQ(bits(static_cast<float>(entered.Left())), bits(tone::EnterChain(left, offset))) << left << " " << right;
        EXPECT_EQ(bits(static_cast<float>(entered.Right())), bits(tone::EnterChain(right, offset))) << left << " " << right;
      }
}

} // namespace

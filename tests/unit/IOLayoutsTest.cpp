// The I/O text read the same way by the processor (channel counts) and by the host
// description (buses and stem formats).
#include "platform/IOLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct IOCase
{
  const char* text;
  std::vector<std::vector<int>> buses; // per layout: input buses, then output buses
  std::vector<std::pair<int, int>> channels;
};

const IOCase kIOCases[] = {
  {"1-1 2-2", {{1}, {1}, {2}, {2}}, {{1, 1}, {2, 2}}},
  {"2.1-2", {{2, 1}, {2}}, {{3, 2}}},                   // a side-chain bus adds to the inputs
  {"0-2 1-1.1", {{0}, {2}, {1}, {1, 1}}, {{0, 2}, {1, 2}}}, // an instrument, an auxiliary output
  {"  1-1   junk 2-2 ", {{1}, {1}, {2}, {2}}, {{1, 1}, {2, 2}}},
  {"", {}, {}},
};

TEST(IOLayouts, BusesAndChannelCountsOfEachLayout)
{
  for (const IOCase& c : kIOCases)
  {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const std::vector<iplug::IOLayout> layouts = iplug::ParseIOLayouts(c.text);
    ASSERT_EQ(layouts.size(), c.channels.size());
    for (size_t i = 0; i < layouts.size(); ++i)
    {
      EXPECT_EQ(layouts[i].inputBuses, c.buses[2 * i]);
      EXPECT_EQ(layouts[i].outputBuses, c.buses[2 * i + 1]);
      EXPECT_EQ(layouts[i].NumInputChannels(), c.channels[i].first);
      EXPECT_EQ(layouts[i].NumOutputChannels(), c.channels[i].second);
    }
  }
}

} // namespace

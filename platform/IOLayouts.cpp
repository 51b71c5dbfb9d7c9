/*
 * Splits the I/O text with string streams: tokens at whitespace, sides at a token's first dash,
 * buses at dots.
 */
#include "IOLayouts.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace iplug {

namespace {

std::vector<int> ParseBuses(const std::string& side)
{
  std::vector<int> buses;
  std::istringstream in(side);
  std::string bus;
  // Each piece goes through atoi, so an empty or non-numeric bus, like the middle of "2..1",
  // counts 0 channels.
  while (std::getline(in, bus, '.'))
    buses.push_back(std::atoi(bus.c_str()));
  return buses;
}

} // namespace

std::vector<IOLayout> ParseIOLayouts(const char* text)
{
  std::vector<IOLayout> layouts;
  // A null text parses as empty and yields no layouts.
  std::istringstream in(text ? text : "");
  std::string token;
  while (in >> token)
  {
    const size_t dash = token.find('-');
    if (dash == std::string::npos)
      continue;
    layouts.push_back({ParseBuses(token.substr(0, dash)), ParseBuses(token.substr(dash + 1))});
  }
  return layouts;
}

} // namespace iplug

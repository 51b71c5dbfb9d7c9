// The plug-in's I/O text, "1-1 2-2": layouts separated by spaces, each the input and output
// side of a dash, each side its buses' channel counts separated by dots ("2.1" is a bus of two
// channels and one of one). The processor takes its channel counts from it, a host description
// its buses and stem formats.
#pragma once

#include <vector>

namespace iplug {

struct IOLayout
{
  std::vector<int> inputBuses;
  std::vector<int> outputBuses;

  int NumInputChannels() const { return Sum(inputBuses); }
  int NumOutputChannels() const { return Sum(outputBuses); }

private:
  static int Sum(const std::vector<int>& buses)
  {
    int total = 0;
    for (int channels : buses)
      total += channels;
    return total;
  }
};

// Layouts in the order written; a token without a dash is skipped.
std::vector<IOLayout> ParseIOLayouts(const char* text);

} // namespace iplug

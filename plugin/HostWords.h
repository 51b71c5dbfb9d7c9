// The words Linux hosts show for a stepped parameter's values: the editor's own texts where it
// has them (Gain's steps, the filters' frequencies, "Oversampling On"), otherwise, for a
// switch, the parameter table's word for each position with a capital initial ("In"/"Out",
// "On"/"Off"), as a host shows it beside other plug-ins' labels.
#pragma once

#include <string>
#include <vector>

namespace corvale {

struct HostWord
{
  double value;
  std::string text;
};

struct HostWords
{
  std::vector<HostWord> words;
  // True for a switch's two words: hosts keep showing it as a toggle, and LV2 describes the
  // words as labels of its two positions rather than as a list to choose from.
  bool forSwitch = false;
};

HostWords HostWordsFor(int paramIndex);

} // namespace corvale

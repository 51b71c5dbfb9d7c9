// Parameter changes at block boundaries, read from a text file of "BLOCK,NAME,VALUE" lines.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct AutomationEvent
{
  long long block; // delivered just before this block (counted from 0) is processed
  int index;       // corvale::EParams
  double value;
  int line;        // in the file, for messages
};

// Sorted by block; changes for the same block keep the file's order, so the last one wins.
// Throws UsageError naming the file and line for anything it cannot read.
std::vector<AutomationEvent> LoadAutomation(const std::string& path);

// The same, from text already read; `name` is used in messages.
std::vector<AutomationEvent> ParseAutomation(const std::string& text, const std::string& name);

} // namespace cli

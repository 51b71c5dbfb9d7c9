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

// Far more changes than any render needs (a million lines of about 20 bytes) and still little
// memory; a file beyond it is something else given by mistake (/dev/zero, a recording).
constexpr long long kLargestAutomationFile = 64LL << 20;

// Sorted by block; changes for the same block keep the file's order, so the last one wins.
// Throws UsageError naming the file and line for anything it cannot read.
std::vector<AutomationEvent> LoadAutomation(const std::string& path);

// The same, from text already read; `name` is used in messages. A leading UTF-8 byte-order
// mark, as some editors write, is skipped.
std::vector<AutomationEvent> ParseAutomation(const std::string& text, const std::string& name);

} // namespace cli

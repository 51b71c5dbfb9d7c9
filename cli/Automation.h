// Parameter changes at block boundaries, read from a text file of "TIME,NAME,VALUE" lines. A
// time is a block index ("94"), or a moment in seconds ("1.5s") or frames ("72000f"), which
// means the same moment at every rate and block size.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct AutomationEvent
{
  enum Unit
  {
    kBlocks,
    kFrames,
    kSeconds,
  };

  long long block; // delivered just before this block (counted from 0) is processed; for a
                   // moment, 0 until ScheduleAutomation places it
  int index;       // corvale::EParams
  double value;
  int line;        // in the file, for messages
  Unit unit = kBlocks;
  double moment = 0.0; // the time as written, in frames or seconds
};

// The events of one render at `sampleRate` in blocks of `blockSize`, sorted by block (the
// file's order within a block). A moment is delivered before the first block that starts at or
// after it: never early, at most one block late, as a host without sample-accurate automation
// delivers it.
std::vector<AutomationEvent> ScheduleAutomation(const std::vector<AutomationEvent>& events, int sampleRate,
                                                int blockSize);

// Far more changes than any render needs (a million lines of about 20 bytes) and still little
// memory; a file beyond it is something else given by mistake (/dev/zero, a recording).
constexpr long long kLargestAutomationFile = 64LL << 20;

// Sorted by block, moments after the block indices (ScheduleAutomation places them); changes for
// the same block keep the file's order, so the last one wins.
// Throws UsageError naming the file and line for anything it cannot read.
std::vector<AutomationEvent> LoadAutomation(const std::string& path);

// The same, from text already read; `name` is used in messages. A leading UTF-8 byte-order
// mark, as some editors write, is skipped.
std::vector<AutomationEvent> ParseAutomation(const std::string& text, const std::string& name);

} // namespace cli

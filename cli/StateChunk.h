// State files: one state chunk, the bytes a host keeps for an instance in its session, read,
// written and restored through the binding's chunk operations, and described in words.
#pragma once

#include "platform/IPlugAAX.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

using StateBytes = std::vector<unsigned char>;

// A state chunk is 84 bytes; the restore ignores what follows them, so some slack is taken
// (a later version may append), but a file of kilobytes is something else given by mistake.
constexpr size_t kLargestStateFile = 4096;

// "a state file holds one Corvale state chunk (84 bytes), as ...", for messages.
std::string WhatAStateFileIs();

// Reads a state file whole: the chunk's bytes, or the hex text of them the plug-ins keep in a
// session (whitespace anywhere ignored), which it decodes. Throws CliError for a file that
// cannot be read, and for one that cannot be a chunk: empty, longer than kLargestStateFile, an
// audio file, or text that is not hex.
StateBytes LoadStateFile(const std::string& path);
// Writes the bytes to `fd`; `shownPath` names the file in the CliError thrown on failure.
void WriteStateBytes(int fd, const StateBytes& data, const std::string& shownPath);

// Restores `data` into `plug` as a host restores a session, through the chunk operation under
// the plug-in's own identifier; it applies the restore rules (partial data, clamping, NaN).
void RestoreState(iplug::IPlugAAX& plug, const StateBytes& data);
// The chunk the plug-in saves now.
StateBytes SaveState(const iplug::IPlugAAX& plug);

// One parameter of a chunk: what is stored and what a fresh instance makes of it.
struct StoredValue
{
  enum Fate
  {
    kAsStored,
    kRounded,   // between steps
    kClamped,   // outside the range
    kNaN,       // not a value; the parameter keeps its own
    kMissing,   // the data ends before this value is complete; the parameter keeps its own
  };

  int index;
  Fate fate;
  double stored;       // meaningless when missing
  size_t presentBytes; // when missing: how many of its bytes are there
  double inEffect;     // the value after the restore
  std::string shown;   // the parameter's display of it, unit and on/off word included
};

struct StateDescription
{
  size_t bytes = 0;
  size_t chunkBytes = 0;
  bool editorComplete = false; // all 12 bytes of the editor part are there
  int32_t editorWidth = 0;
  int32_t editorHeight = 0;
  float editorScale = 0.0f;
  std::vector<StoredValue> values; // in parameter order
};

// Restores `data` into a fresh instance and reads back what every value became.
StateDescription DescribeState(const StateBytes& data);
// The `state` command's report.
void PrintStateDescription(std::ostream& out, const std::string& path, const StateDescription& description);
// What a render should warn about before using the chunk: values not used as stored (other
// than those in `overridden`, which options replace) and ignored bytes. "" when nothing.
std::string StateWarning(const std::string& path, const StateDescription& description,
                         const std::vector<bool>& overridden);

} // namespace cli

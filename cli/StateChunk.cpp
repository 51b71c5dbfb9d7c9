/*
 * Reads, checks, writes, restores and explains Corvale state chunks for the command line.
 * LoadStateFile reads at most one byte past kLargestStateFile, refuses directories, empty files,
 * audio files, overlong data and text that is not hex, and turns hex text into bytes. RestoreState
 * and SaveState pass the bytes through an AAX chunk record under the plug-in's own unique ID.
 * DescribeState restores the bytes into a fresh plug-in and compares each stored value with what
 * its parameter then holds. PrintStateDescription turns that comparison into a table and notes,
 * and StateWarning turns it into one line for a render.
 */
#include "StateChunk.h"

#include "CliError.h"
#include "ParamOptions.h"
#include "TextTable.h"
#include "plugin/Corvale.h"
#include "platform/StateHex.h"
#include "plugin/StateChunk.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr size_t kEditorBytes = iplug::kEditorSizeBytes;
constexpr size_t kValueBytes = corvale::kStateValueBytes;
constexpr size_t kChunkBytes = corvale::kStateChunkBytes;

// Audio files someone may give in place of a state file (IN and the state swapped, say). Read
// as a chunk they would restore nonsense without complaint.
struct Magic
{
  const char* bytes;
  const char* format;
};
// Matched against the first four bytes only; data shorter than four bytes never matches any entry.
constexpr Magic kAudioMagic[] = {{"RIFF", "WAV"}, {"RF64", "WAV"}, {"FORM", "AIFF"}, {"fLaC", "FLAC"}, {"OggS", "Ogg"}};

bool IsSpace(unsigned char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Empty data counts as text; any byte outside printable ASCII that is not whitespace makes it
// binary.
bool IsText(const StateBytes& data)
{
  for (const unsigned char c : data)
    if (!IsSpace(c) && (c < 0x20 || c > 0x7E))
      return false;
  return true;
}

// The chunk's bytes from the text the Linux plug-ins keep in a session, two hex digits a byte,
// laid out however a person copied it (spaces, lines, a final newline); nothing when the text
// is anything else. A chunk the plug-in saves is never text: each of its five switches is 0.0
// or 1.0, whose bytes are mostly zeros.
std::optional<StateBytes> BytesFromHex(const StateBytes& data)
{
  std::string digits;
  for (const unsigned char c : data)
    if (!IsSpace(c))
      digits += static_cast<char>(c);
  // The length check below rejects every partial read: "0a 1" leaves digits "0a1", which yields
  // one byte, and 2 != 3 returns nothing; "0g12" stops at the g, yielding one byte for four
  // characters.
  const std::vector<uint8_t> bytes = corvale::HexToBytes(digits);
  // The reader stops at the first character that is not a digit and drops an odd last one.
  if (digits.empty() || bytes.size() * 2 != digits.size())
    return std::nullopt;
  return StateBytes(bytes.begin(), bytes.end());
}

// Plural(1, "byte", "bytes") gives "1 byte"; 0 and every other count take the plural.
std::string Plural(size_t n, const std::string& one, const std::string& many)
{
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The shortest text that reads back as the same double, so a stored 2.6 shows as 2.6.
std::string ShortestNumber(double v)
{
  if (std::isnan(v))
    return "NaN";
  if (std::isinf(v))
    return v > 0 ? "inf" : "-inf";
  char text[40];
  // Whole numbers as such: a stored step 10 is "10", not "1e+01".
  if (v == std::trunc(v) && std::fabs(v) < 1e15)
  {
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
  }
  // Tries one significant digit more each time until strtod reads the text back as v: for 2.6,
  // "%.1g" gives "3", then "%.2g" gives "2.6", which matches; 17 digits always match for a double.
  for (int precision = 1; precision <= 17; ++precision)
  {
    std::snprintf(text, sizeof text, "%.*g", precision, v);
    if (std::strtod(text, nullptr) == v)
      break;
  }
  return text;
}

std::string ShortestNumber(float v)
{
  if (!std::isfinite(v))
    return ShortestNumber(static_cast<double>(v));
  char text[40];
  // Read back with strtof, so the text need only name the same float: 2.6f shows as "2.6" though
  // as a double it is not exactly 2.6; nine digits always suffice for a float.
  for (int precision = 1; precision <= 9; ++precision)
  {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v)
      break;
  }
  return text;
}

// A linear search; a parameter with no option is a program error, hence logic_error rather than
// CliError.
const ParamOption& OptionFor(int paramIdx)
{
  for (const ParamOption& option : ParamOptions())
    if (option.index == paramIdx)
      return option;
  throw std::logic_error("no option for parameter " + std::to_string(paramIdx));
}

// As the parameter displays its current value, with the unit and, for a switch shown as a bare
// number, the word the command line uses for it.
std::string Shown(const iplug::IParam& param, const ParamOption& option)
{
  std::string text = param.GetDisplay();
  const std::string label = param.GetDisplayLabel();
  if (!label.empty())
    text += " " + label;
  const char* word = SwitchWord(option, param.Value());
  if (word && !param.GetDisplayTextForValue(param.Value()))
    text += " (" + std::string(word) + ")";
  return text;
}

std::string Range(const iplug::IParam& param)
{
  // A parameter without a label gets no trailing space.
  const std::string label = param.GetLabel().empty() ? "" : " " + param.GetLabel();
  return param.GetDisplay(param.GetMin(), false, false) + " .. " + param.GetDisplay(param.GetMax(), false, false) +
         label;
}

std::string FateNote(const StoredValue& value, const iplug::IParam& param)
{
  // kAsStored leaves the table's note cell empty; the final return only covers values outside the
  // enum.
  switch (value.fate)
  {
    case StoredValue::kAsStored: return "";
    case StoredValue::kRounded: return "between steps: rounded";
    case StoredValue::kClamped: return "outside " + Range(param) + ": clamped";
    case StoredValue::kNaN: return "not a number: keeps its current value";
    case StoredValue::kMissing:
      if (value.presentBytes > 0)
        return "incomplete (" + std::to_string(value.presentBytes) + " of " + std::to_string(kValueBytes) +
               " bytes, ignored): keeps its current value";
      return "missing: keeps its current value";
  }
  return "";
}

// What a render warning says happened to a value.
const char* FateWord(StoredValue::Fate fate)
{
  switch (fate)
  {
    case StoredValue::kAsStored: return "as stored";
    case StoredValue::kRounded: return "rounded to a step";
    case StoredValue::kClamped: return "clamped to its range";
    case StoredValue::kNaN: return "NaN (default kept)";
    case StoredValue::kMissing: return "missing (default kept)";
  }
  return "";
}

std::string EditorLine(const StateDescription& d)
{
  // The count printed is the whole data, all of it short of the editor part.
  if (!d.editorComplete)
    return "editor: incomplete (" + std::to_string(d.bytes) + " of its " + std::to_string(kEditorBytes) +
           " bytes): no editor size is restored";
  // All three zero reads as nothing recorded; any other mix with a zero is reported below as
  // incomplete.
  if (d.editorWidth == 0 && d.editorHeight == 0 && d.editorScale == 0.0f)
    return "editor: no editor size recorded";
  std::string line = "editor: " + std::to_string(d.editorWidth) + " x " + std::to_string(d.editorHeight) +
                     " at scale " + ShortestNumber(d.editorScale);
  // An opening editor takes a remembered size only when all three are non-zero.
  const iplug::EditorSize stored{d.editorWidth, d.editorHeight, d.editorScale};
  // When the fitted size differs from the stored one, the line names both the panel's size and
  // what is actually restored.
  const iplug::EditorSize fitted = iplug::PanelFillingSize(stored, corvale::kEditorWidth, corvale::kEditorHeight);
  if (!stored.IsComplete())
    line += " (incomplete: an opening editor keeps its own size)";
  else if (fitted != stored)
    line += " (not the panel's " + std::to_string(fitted.width) + " x " + std::to_string(fitted.height) +
            " at that scale, which it would not fill: restored as " + std::to_string(fitted.width) + " x " +
            std::to_string(fitted.height) + " at scale " + ShortestNumber(fitted.scale) + ")";
  return line;
}

// What the restore did with data that is not exactly one chunk, or "".
std::string LengthNote(const StateDescription& d)
{
  const std::string bytes = Plural(d.bytes, "byte", "bytes");
  // Cases run in order: too long, exactly one chunk, shorter than the editor part, then data
  // ending somewhere among the values.
  if (d.bytes > d.chunkBytes)
    return bytes + ": the " + std::to_string(d.bytes - d.chunkBytes) + " after the " +
           std::to_string(d.chunkBytes) + " of the chunk are ignored";
  if (d.bytes == d.chunkBytes)
    return "";
  if (d.bytes < kEditorBytes)
    return bytes + ", less than the " + std::to_string(kEditorBytes) +
           "-byte editor part: nothing is restored; all parameters keep their current values (the defaults, "
           "in a fresh instance)";

  // Counts the leading values read in full; the code relies on at least one value being missing
  // here, so d.values[complete] exists and `after` does not wrap.
  size_t complete = 0;
  while (complete < d.values.size() && d.values[complete].fate != StoredValue::kMissing)
    ++complete;
  const size_t after = d.values.size() - complete - 1; // missing values after the first one
  const auto name = [&](size_t i) { return ParamObject(d.values[i].index).GetName(); };
  const std::string theyKeep = "keep their current values (the defaults, in a fresh instance)";
  // Reached when the data is exactly the editor part and not one byte of a value.
  if (complete == 0 && d.values[0].presentBytes == 0)
    return bytes + ": the data ends after the editor part; all parameters " + theyKeep;
  // With five values and data ending 3 bytes into the third: complete is 2, after is 5 - 2 - 1 =
  // 2, giving "ends 3 bytes into NAME, which is ignored; it and the 2 after it keep...".
  if (d.values[complete].presentBytes > 0)
    return bytes + ": the data ends " + std::to_string(d.values[complete].presentBytes) + " bytes into " +
           name(complete) + ", which is ignored; " +
           (after == 0 ? "it keeps its current value (the default, in a fresh instance)"
                       : "it and the " + std::to_string(after) + " after it " + theyKeep);
  // The data ends on a value boundary; the cases above leave complete at one or more, so complete
  // - 1 is valid, and after + 1 counts the first missing value too.
  return bytes + ": the data ends after " + name(complete - 1) + "; the " + std::to_string(after + 1) +
         " after it " + theyKeep;
}

} // namespace

std::string WhatAStateFileIs()
{
  return "a state file holds one Corvale state chunk: its " + std::to_string(kChunkBytes) +
         " bytes, as `corvale render --save-state` writes them, or their " + std::to_string(2 * kChunkBytes) +
         " hex digits, as the plug-ins keep them in a session";
}

StateBytes LoadStateFile(const std::string& path)
{
  // An open failure is reported at once; nothing is left open to close.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw CliError(SystemMessage(path, errno));
  StateBytes data;
  struct stat st{};
  int error = 0;
  bool directory = false;
  // Failures of fstat and read and the directory case are only recorded here and thrown after
  // close, so the descriptor is closed on every path.
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    directory = true;
  else
  {
    // One byte past the limit is enough to know the file is too long, however long it is.
    unsigned char buffer[kLargestStateFile + 1];
    // Reads until the buffer is full, end of file or an error; EINTR and short reads go round
    // again, so a pipe longer than the limit is read only up to the limit plus one.
    size_t got = 0;
    while (got < sizeof buffer)
    {
      const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        error = errno;
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    // May hold one byte over kLargestStateFile, which the size check below takes as too long.
    data.assign(buffer, buffer + got);
  }
  ::close(fd);

  if (directory)
    throw CliError(path + ": is a directory; " + WhatAStateFileIs());
  if (error != 0)
    throw CliError(SystemMessage(path, error));
  // Empty comes before the audio check, and the audio check before the size check, so a large WAV
  // is named as audio rather than as too long.
  if (data.empty())
    throw CliError(path + ": empty file, not a state chunk; " + WhatAStateFileIs());
  for (const Magic& magic : kAudioMagic)
    if (data.size() >= 4 && std::memcmp(data.data(), magic.bytes, 4) == 0)
      throw CliError(path + ": is a " + magic.format + " audio file, not a state chunk; " + WhatAStateFileIs());
  if (data.size() > kLargestStateFile)
  {
    // Only a regular file has a size worth quoting; for a pipe or device all that is known is the
    // lower bound.
    const std::string size = S_ISREG(st.st_mode) ? std::to_string(st.st_size) + " bytes"
                                                 : "more than " + std::to_string(kLargestStateFile) + " bytes";
    throw CliError(path + ": " + size + ", far too long for a state chunk (more than " +
                   std::to_string(kLargestStateFile) + " bytes are refused); " + WhatAStateFileIs());
  }
  if (IsText(data))
  {
    // Hex, as the plug-ins keep it. Other text (an automation file, a preset list) is no
    // chunk: read as bytes it would restore nonsense with the power switches off.
    if (std::optional<StateBytes> bytes = BytesFromHex(data))
      return *bytes;
    throw CliError(path + ": is text but not a state chunk in hex (two digits a byte); " + WhatAStateFileIs());
  }
  // Binary data of any length up to the limit is returned as is; a short or long chunk is
  // explained by DescribeState rather than refused here.
  return data;
}

void WriteStateBytes(int fd, const StateBytes& data, const std::string& shownPath)
{
  // Partial writes continue from where they stopped and EINTR is retried; a write of zero bytes is
  // reported as EIO so the loop cannot spin.
  size_t written = 0;
  while (written < data.size())
  {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw CliError(SystemMessage(shownPath + ": cannot write", n < 0 ? errno : EIO));
    written += static_cast<size_t>(n);
  }
}

void RestoreState(iplug::IPlugAAX& plug, const StateBytes& data)
{
  AAX_CChunkRecord record(data.size());
  // The record carries the plug-in's own ID, so a refusal by SetChunk can only be a program error.
  record.SetChunkID(plug.GetUniqueID());
  record.SetSize(static_cast<int32_t>(data.size()));
  std::copy(data.begin(), data.end(), record.Data());
  if (plug.SetChunk(plug.GetUniqueID(), record) != AAX_SUCCESS)
    throw std::logic_error("the plug-in refused its own chunk identifier");
}

StateBytes SaveState(const iplug::IPlugAAX& plug)
{
  AAX_CChunkRecord record;
  if (plug.GetChunk(plug.GetUniqueID(), record) != AAX_SUCCESS)
    throw std::logic_error("the plug-in refused its own chunk identifier");
  return record.DataBytes();
}

StateDescription DescribeState(const StateBytes& data)
{
  // A fresh instance, so a value the data lacks shows its default as the value in effect.
  Corvale plug{iplug::InstanceInfo{}};
  StateDescription d;
  d.bytes = data.size();
  d.chunkBytes = kChunkBytes;
  // Read straight from the bytes, apart from the restore, so the stored value can be set against
  // the one the parameter takes.
  const corvale::StateChunkContents stored = corvale::ReadStateChunk(data);
  d.editorComplete = stored.editorComplete;
  if (d.editorComplete)
  {
    d.editorWidth = stored.editor.width;
    d.editorHeight = stored.editor.height;
    d.editorScale = stored.editor.scale;
  }

  RestoreState(plug, data);
  for (int i = 0; i < plug.NParams(); ++i)
  {
    const iplug::IParam& param = *plug.GetParam(i);
    // Starts as missing, with the value and display text the parameter holds after the restore.
    StoredValue value{i, StoredValue::kMissing, 0.0, 0, param.Value(), Shown(param, OptionFor(i))};
    const size_t at = static_cast<size_t>(corvale::StateValueOffset(i));
    // NaN is tested first since every comparison with it is false; then out of range means
    // clamped, and any other difference means the parameter holds it differently, counted as
    // rounded.
    if (i < stored.valuesPresent)
    {
      value.stored = stored.values[i];
      if (std::isnan(value.stored))
        value.fate = StoredValue::kNaN;
      else if (value.stored < param.GetMin() || value.stored > param.GetMax())
        value.fate = StoredValue::kClamped;
      else if (value.stored != value.inEffect)
        value.fate = StoredValue::kRounded;
      else
        value.fate = StoredValue::kAsStored;
    }
    else if (data.size() > at)
      value.presentBytes = data.size() - at;
    d.values.push_back(value);
  }
  return d;
}

void PrintStateDescription(std::ostream& out, const std::string& path, const StateDescription& d)
{
  out << path << ": Corvale state chunk, " << Plural(d.bytes, "byte", "bytes");
  if (d.bytes != d.chunkBytes)
    out << " (a complete one has " << d.chunkBytes << ")";
  out << '\n' << EditorLine(d) << "\n\n";

  std::vector<TableRow> rows = {{"PARAMETER", "STORED", "IN EFFECT", "NOTE"}};
  for (const StoredValue& value : d.values)
  {
    const iplug::IParam& param = ParamObject(value.index);
    // A missing value shows "-" as stored, since nothing was read for it.
    rows.push_back({param.GetName(), value.fate == StoredValue::kMissing ? "-" : ShortestNumber(value.stored),
                    value.shown, FateNote(value, param)});
  }
  PrintTable(out, rows);

  const std::string note = LengthNote(d);
  if (!note.empty())
    out << "\nnote: " << note << '\n';
}

std::string StateWarning(const std::string& path, const StateDescription& d, const std::vector<bool>& overridden)
{
  std::vector<std::string> parts;
  std::string missing;
  for (const StoredValue& value : d.values)
  {
    const size_t index = static_cast<size_t>(value.index);
    // A parameter whose entry in overridden is set is left out; an index past the vector's end
    // counts as not overridden.
    if (value.fate == StoredValue::kAsStored || (index < overridden.size() && overridden[index]))
      continue;
    const std::string& name = ParamObject(value.index).GetName();
    if (value.fate == StoredValue::kMissing)
      missing += (missing.empty() ? "" : ", ") + name;
    else
      parts.push_back(name + " " + FateWord(value.fate));
  }
  // All missing parameters are grouped into one part, placed first.
  if (!missing.empty())
    parts.insert(parts.begin(), "only " + std::to_string(d.bytes) + " of the " + std::to_string(d.chunkBytes) +
                                  " bytes: " + missing + " missing (defaults kept)");
  if (d.bytes > d.chunkBytes)
    parts.push_back("the " + std::to_string(d.bytes - d.chunkBytes) + " bytes after the " +
                    std::to_string(d.chunkBytes) + "-byte chunk are ignored");
  // Empty when every value was taken as stored and the length is no more than one chunk.
  if (parts.empty())
    return "";
  std::string warning = path + ": ";
  for (size_t i = 0; i < parts.size(); ++i)
    warning += (i == 0 ? "" : "; ") + parts[i];
  // For instance "x.state: NAME clamped to its range; `corvale state x.state` shows the details".
  return warning + "; `corvale state " + path + "` shows the details";
}

} // namespace cli

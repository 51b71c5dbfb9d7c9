#include "Automation.h"

#include "CliError.h"
#include "ParamOptions.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

std::string Trim(const std::string& text)
{
  // '\r' included so that files saved with Windows line ends read the same.
  const char* space = " \t\r\f\v";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> SplitFields(const std::string& line)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;)
  {
    const size_t comma = line.find(',', start);
    fields.push_back(Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos)
      return fields;
    start = comma + 1;
  }
}

// A whole number of digits, nothing else.
bool ParseCount(const std::string& text, long long& count)
{
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return !text.empty() && text[0] != '-' && error == std::errc() && end == text.data() + text.size();
}

// A plain non-negative decimal ("1.5", "2", ".25"); no sign, exponent, inf or nan.
bool ParseSeconds(const std::string& text, double& seconds)
{
  bool digits = false, point = false;
  for (const char c : text)
  {
    if (c == '.' && !point)
      point = true;
    else if (c >= '0' && c <= '9')
      digits = true;
    else
      return false;
  }
  if (!digits)
    return false;
  seconds = std::strtod(text.c_str(), nullptr);
  return std::isfinite(seconds);
}

// The block, frame or second of a TIME field.
bool ParseTime(const std::string& text, AutomationEvent& event)
{
  const char last = text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
  const std::string number = last == 'f' || last == 's' ? text.substr(0, text.size() - 1) : text;
  if (last == 's')
  {
    event.unit = AutomationEvent::kSeconds;
    return ParseSeconds(number, event.moment);
  }
  long long count = 0;
  if (!ParseCount(number, count))
    return false;
  if (last == 'f')
  {
    event.unit = AutomationEvent::kFrames;
    event.moment = static_cast<double>(count);
  }
  else
    event.block = count;
  return true;
}

// The first block starting at or after `frame`. A moment in seconds rarely falls on a whole
// frame in binary (0.1 s at 48 kHz is 4800.000000000001): a millionth of a frame is forgiven.
long long FirstBlockFrom(double frame, int blockSize)
{
  constexpr double kLast = 9.0e15; // past every file; beyond it a double holds no whole frames
  const double whole = std::ceil(std::min(frame, kLast) - 1e-6);
  const long long frames = static_cast<long long>(std::max(whole, 0.0));
  return frames / blockSize + (frames % blockSize != 0 ? 1 : 0);
}

} // namespace

std::vector<AutomationEvent> ScheduleAutomation(const std::vector<AutomationEvent>& events, int sampleRate,
                                                int blockSize)
{
  std::vector<AutomationEvent> scheduled = events;
  for (AutomationEvent& e : scheduled)
    if (e.unit != AutomationEvent::kBlocks)
      e.block = FirstBlockFrom(e.unit == AutomationEvent::kSeconds ? e.moment * sampleRate : e.moment, blockSize);
  std::stable_sort(scheduled.begin(), scheduled.end(),
                   [](const AutomationEvent& a, const AutomationEvent& b) { return a.block < b.block; });
  return scheduled;
}

std::vector<AutomationEvent> ParseAutomation(const std::string& text, const std::string& name)
{
  std::vector<AutomationEvent> events;
  // Windows editors save "Unicode" as UTF-16: every other byte a NUL, which no message shows.
  if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
    throw UsageError(name + ": is UTF-16 text; save it as UTF-8 or plain text");
  const std::string kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream lines(text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size())
                                                                                          : text);
  std::string raw;
  for (int lineNumber = 1; std::getline(lines, raw); ++lineNumber)
  {
    const std::string where = name + ":" + std::to_string(lineNumber);
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty())
      continue;
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() != 3)
      throw UsageError(where + ": expected TIME,NAME,VALUE, got " + Quoted(line));

    AutomationEvent event{0, 0, 0.0, lineNumber};
    if (!ParseTime(fields[0], event))
      throw UsageError(where + ": " + Quoted(fields[0]) +
                       " is not a time: a block index (a whole number from 0), seconds (1.5s) or frames (72000f)");

    const ParamOption* option = FindParamOption(fields[1]);
    if (!option)
      throw UsageError(where + ": unknown parameter " + Quoted(fields[1]) + "; use " + ParamOptionNames());
    event.index = option->index;
    event.value = ParseParamValueOrThrow(*option, fields[2], where + ": " + option->name, ValueSource::kAutomationFile);
    events.push_back(event);
  }
  // Block indices first: moments are placed for each render, by its rate and block size.
  std::stable_sort(events.begin(), events.end(), [](const AutomationEvent& a, const AutomationEvent& b) {
    return (a.unit != AutomationEvent::kBlocks) < (b.unit != AutomationEvent::kBlocks) ||
           ((a.unit == AutomationEvent::kBlocks) == (b.unit == AutomationEvent::kBlocks) && a.block < b.block);
  });
  return events;
}

std::vector<AutomationEvent> LoadAutomation(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw UsageError(SystemMessage(path, errno));
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
  {
    ::close(fd);
    throw UsageError(path + ": is a directory, not an automation file");
  }
  // Read up to one byte past the limit, whatever the file claims to be: a device or a pipe has
  // no size to look at beforehand.
  std::string text;
  char buffer[65536];
  for (;;)
  {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      const int error = errno;
      ::close(fd);
      throw UsageError(SystemMessage(path + ": read error", error));
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<size_t>(n));
    if (static_cast<long long>(text.size()) > kLargestAutomationFile)
    {
      ::close(fd);
      throw UsageError(path + ": larger than " + std::to_string(kLargestAutomationFile >> 20) +
                       " MiB; an automation file holds TIME,NAME,VALUE lines");
    }
  }
  ::close(fd);
  return ParseAutomation(text, path);
}

} // namespace cli

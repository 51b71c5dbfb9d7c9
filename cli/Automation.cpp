#include "Automation.h"

#include "CliError.h"
#include "ParamOptions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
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

} // namespace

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
      throw UsageError(where + ": expected BLOCK,NAME,VALUE, got " + Quoted(line));

    long long block = -1;
    const std::string& blockText = fields[0];
    const auto [end, error] = std::from_chars(blockText.data(), blockText.data() + blockText.size(), block);
    if (blockText.empty() || blockText[0] == '-' || error != std::errc() || end != blockText.data() + blockText.size())
      throw UsageError(where + ": " + Quoted(blockText) + " is not a block index (a whole number from 0)");

    const ParamOption* option = FindParamOption(fields[1]);
    if (!option)
      throw UsageError(where + ": unknown parameter " + Quoted(fields[1]) + "; use " + ParamOptionNames());
    const double value = ParseParamValueOrThrow(*option, fields[2], where + ": " + option->name);
    events.push_back({block, option->index, value, lineNumber});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const AutomationEvent& a, const AutomationEvent& b) { return a.block < b.block; });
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
                       " MiB; an automation file holds BLOCK,NAME,VALUE lines");
    }
  }
  ::close(fd);
  return ParseAutomation(text, path);
}

} // namespace cli

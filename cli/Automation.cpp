#include "Automation.h"

#include "CliError.h"
#include "ParamOptions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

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
  std::istringstream lines(text);
  std::string raw;
  for (int lineNumber = 1; std::getline(lines, raw); ++lineNumber)
  {
    const std::string where = name + ":" + std::to_string(lineNumber);
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty())
      continue;
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() != 3)
      throw UsageError(where + ": expected BLOCK,NAME,VALUE, got \"" + line + "\"");

    long long block = -1;
    const std::string& blockText = fields[0];
    const auto [end, error] = std::from_chars(blockText.data(), blockText.data() + blockText.size(), block);
    if (blockText.empty() || blockText[0] == '-' || error != std::errc() || end != blockText.data() + blockText.size())
      throw UsageError(where + ": \"" + blockText + "\" is not a block index (a whole number from 0)");

    const ParamOption* option = FindParamOption(fields[1]);
    if (!option)
      throw UsageError(where + ": unknown parameter \"" + fields[1] + "\"; use " + ParamOptionNames());
    const double value = ParseParamValueOrThrow(*option, fields[2], where + ": " + option->name);
    events.push_back({block, option->index, value, lineNumber});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const AutomationEvent& a, const AutomationEvent& b) { return a.block < b.block; });
  return events;
}

std::vector<AutomationEvent> LoadAutomation(const std::string& path)
{
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0)
    throw UsageError(SystemMessage(path, errno));
  if (S_ISDIR(st.st_mode))
    throw UsageError(path + ": is a directory, not an automation file");
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw UsageError(SystemMessage(path, errno));
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad())
    throw UsageError(path + ": read error");
  return ParseAutomation(text.str(), path);
}

} // namespace cli

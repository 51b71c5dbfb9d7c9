/*
 * Makes the factory presets usable from the command line: a lookup by name in any case, the full
 * list of settings a preset implies, and a table of every preset's values. The lookup walks the
 * presets once and collects their names as it goes, for its error message. The table takes its
 * columns from ParamOptions and reads each preset's value at that option's parameter index.
 */
#include "PresetOptions.h"

#include "CliError.h"
#include "TextTable.h"

#include <algorithm>
#include <cctype>

namespace cli {

namespace {

std::string Lower(std::string text)
{
  // Each char goes through unsigned char first, so bytes above 127 never reach tolower as negative
  // values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A value as short as the listing needs: the display text ("30dB", "70Hz", "in", "on"), or the
// number with its unit for the trim.
std::string ShortValue(const ParamOption& option, double value)
{
  if (const char* word = SwitchWord(option, value))
    return word;
  const iplug::IParam& param = ParamObject(option.index);
  const std::string label = param.GetLabel();
  // A parameter with display texts shows its text alone; one without gets a space and its label,
  // if it has one.
  return param.GetDisplay(value, false, true) + (param.GetDisplayTexts().empty() && !label.empty() ? " " + label : "");
}

} // namespace

const corvale::Preset& FindPresetOrThrow(const std::string& name)
{
  std::string names;
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    if (Lower(preset.name) == Lower(name))
      return preset;
    // Presets A and B give "A", "B" in quotes. The list is only used when nothing matches.
    names += (names.empty() ? "\"" : ", \"") + std::string(preset.name) + "\"";
  }
  throw UsageError("--preset \"" + name + "\": no such preset; the presets are " + names + " (any case)");
}

std::vector<ParamSetting> PresetSettings(const corvale::Preset& preset)
{
  std::vector<ParamSetting> settings;
  for (int i = 0; i < corvale::kNumParams; ++i)
    settings.push_back({i, preset.values[i]});
  return settings;
}

void PrintPresetsTable(std::ostream& out)
{
  TableRow heading = {"PRESET"};
  for (const ParamOption& option : ParamOptions())
    heading.push_back(option.name);
  std::vector<TableRow> rows = {heading};
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    TableRow row = {preset.name};
    for (const ParamOption& option : ParamOptions())
      row.push_back(ShortValue(option, preset.values[option.index]));
    rows.push_back(row);
  }
  PrintTable(out, rows);
  out << "\n`corvale render --preset NAME` starts from one (any case; quote a name with spaces); options given win\n"
         "over its values.\n";
}

} // namespace cli

/*
 * Prints one row per parameter option: its name, parameter name, display range with unit, default
 * and accepted texts. A stepped value parameter also gets the step indices that only automation
 * files accept. A closing note explains how Gain and Output differ, which parameters glide when
 * automated, and the automation line format.
 */
#include "ParamsTable.h"

#include "ParamOptions.h"
#include "TextTable.h"

namespace cli {

namespace {

// What an automation file accepts beyond the command line's texts: a stepped parameter's step
// index, kept for the files written before numbers meant the control's unit.
std::string AutomationDifference(const ParamOption& option)
{
  const std::string automation = AcceptedValues(option, ValueSource::kAutomationFile);
  // Unstepped parameters and switches accept the same texts from both sources, so nothing is added
  // for them.
  if (automation == AcceptedValues(option))
    return "";
  // The automation text ends "or a step 0..4", so the word after the last space gives "; in
  // automation also a step 0..4".
  return "; in automation also a step " + automation.substr(automation.rfind(' ') + 1);
}

} // namespace

void PrintParamsTable(std::ostream& out)
{
  std::vector<TableRow> rows = {{"OPTION", "PARAMETER", "RANGE", "DEFAULT", "ACCEPTS"}};
  for (const ParamOption& option : ParamOptions())
  {
    const iplug::IParam& param = ParamObject(option.index);
    const std::string label = param.GetLabel().empty() ? "" : " " + param.GetLabel();
    const std::string range = param.GetDisplay(param.GetMin(), false, false) + " .. " +
                              param.GetDisplay(param.GetMax(), false, false) + label;
    // A flag is set by its presence or by --no-NAME, so the command-line row describes that,
    // followed by the words an automation file takes.
    const std::string accepts = option.kind == ParamOption::kFlag
                                  ? "a flag, 1 when given, --no-" + std::string(option.name) +
                                      " gives 0; in automation " + AcceptedValues(option)
                                  : AcceptedValues(option) + AutomationDifference(option);
    rows.push_back({"--" + std::string(option.name), param.GetName(), range,
                    DescribeValue(option, param.GetDefault()), accepts});
  }
  PrintTable(out, rows);
  out << "\nGain is drive, not level: it sets how hard the amplifier is pushed, and small signals come out at\n"
         "their own level at every step; Output sets the level.\n"
         "Automated, the switches (filter, preamp, mic, phase, oversampling) change at once; Gain, Output\n"
         "and the two filter knobs glide to their new values.\n"
         "An automation file line is TIME,NAME,VALUE with NAME the option without its dashes and TIME a\n"
         "block index (94), seconds (1.5s) or frames (72000f).\n";
}

} // namespace cli

// The nine parameters as the command line names them (their options come from the parameter
// table), and the one rule that turns an option's text into a parameter value, shared by the
// options, the automation file and the demo.
#pragma once

#include "plugin/Parameters.h"
#include "platform/IParam.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ParamOption
{
  enum Kind
  {
    kValue,  // the parameter's display texts, its integer steps or, unstepped, a number
    kSwitch, // "in" / "out" for a section's switch
    kFlag,   // a flag on the command line; "on" / "off" in an automation file
  };

  const char* name; // without dashes; also the automation file's name for it
  corvale::EParams index;
  Kind kind;
};

struct ParamSetting
{
  int index;
  double value;
};

// In parameter order.
const std::vector<ParamOption>& ParamOptions();
// Case-insensitive; nullptr for an unknown name.
const ParamOption* FindParamOption(const std::string& name);
// "gain, output, ..., oversampling", for messages.
std::string ParamOptionNames();

// A parameter object declared from the table's row, never processed: its rules turn texts into
// values and values into texts exactly as the plug-in's own objects do.
const iplug::IParam& ParamObject(int paramIdx);

// Where a value is written. A stepped parameter's bare number means different things: on the
// command line an engineer types what the control shows ("10" on Gain is 10dB, "70" on the
// high-pass 70Hz), while automation files written before that rule hold step indices ("10" on
// Gain is the eleventh step, 30dB), which they keep.
enum class ValueSource
{
  kCommandLine,
  kAutomationFile,
};

// The value the text gives through the parameter's own text-to-value rule, or nothing when
// the text is not one the option accepts.
std::optional<double> ParseParamValue(const ParamOption& option, const std::string& text,
                                      ValueSource source = ValueSource::kCommandLine);
// The same, throwing UsageError "<where>: "<text>" is not accepted; use ...".
double ParseParamValueOrThrow(const ParamOption& option, const std::string& text, const std::string& where,
                              ValueSource source = ValueSource::kCommandLine);
// "OFF, 45Hz, 70Hz, 160Hz or 360Hz (a number alone is in Hz: 45 is 45Hz)" on the command line,
// "OFF, 45Hz, 70Hz, 160Hz, 360Hz or a step 0..4" in an automation file, and the like.
std::string AcceptedValues(const ParamOption& option, ValueSource source = ValueSource::kCommandLine);
// The word a switch or flag takes for `value` ("in", "out", "on", "off"), or nullptr when the
// option has none or the value is not one of its positions.
const char* SwitchWord(const ParamOption& option, double value);
// A value as the tool shows it: the number with its unit, then its text if it has one,
// e.g. "4 (0dB)", "0.0 dB", "1 (in)".
std::string DescribeValue(const ParamOption& option, double value);

} // namespace cli

#include "ParamOptions.h"

#include "CliError.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace cli {

namespace {

using corvale::EParams;

ParamOption::Kind KindFor(corvale::ParamSwitch meaning)
{
  switch (meaning)
  {
    case corvale::ParamSwitch::kSection: return ParamOption::kSwitch;
    case corvale::ParamSwitch::kOnOff: return ParamOption::kFlag;
    case corvale::ParamSwitch::kNone: break;
  }
  return ParamOption::kValue;
}

const std::vector<ParamOption> kOptions = [] {
  std::vector<ParamOption> options;
  for (const corvale::ParamRow& row : corvale::kParams)
    options.push_back({row.option, row.index, KindFor(row.switchMeaning)});
  return options;
}();

struct Alias
{
  const char* text;
  const char* step; // what the parameter's own rule is given for it
};

// A switch's words, the position that puts it in (or on) first.
std::vector<Alias> AliasesFor(const ParamOption& option)
{
  const corvale::ParamRow& row = corvale::kParams[option.index];
  if (row.switchMeaning == corvale::ParamSwitch::kNone)
    return {};
  return {{corvale::SwitchWord(row, 1.0), "1"}, {corvale::SwitchWord(row, 0.0), "0"}};
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsDigits(const std::string& text, size_t begin, size_t end)
{
  if (begin >= end)
    return false;
  for (size_t i = begin; i < end; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}

// A plain decimal ("-3.5", "+6", ".5"), optionally followed by the unit label, with or without
// a space. Exponents, "inf" and "nan" are not levels anybody types.
std::optional<std::string> LevelNumber(const std::string& text, const std::string& label)
{
  std::string number = text;
  if (!label.empty() && number.size() > label.size() &&
      EqualsIgnoreCase(number.substr(number.size() - label.size()), label))
  {
    number.resize(number.size() - label.size());
    if (!number.empty() && number.back() == ' ')
      number.pop_back();
  }
  const size_t sign = (!number.empty() && (number[0] == '+' || number[0] == '-')) ? 1 : 0;
  const size_t point = number.find('.', sign);
  const size_t wholeEnd = point == std::string::npos ? number.size() : point;
  const bool whole = IsDigits(number, sign, wholeEnd);
  const bool noFraction = point == std::string::npos || point + 1 == number.size();
  const bool fraction = point != std::string::npos && IsDigits(number, point + 1, number.size());
  const bool ok = whole ? (noFraction || fraction) : (wholeEnd == sign && fraction);
  if (!ok)
    return std::nullopt;
  return number;
}

// A display text that names a position by a number and its unit ("10dB", "45Hz", "8kHz"):
// the number, and the unit as the text spells it.
struct NumberedText
{
  double number;
  std::string unit;
};

std::optional<NumberedText> NumberIn(const std::string& text)
{
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end == '\0' || !std::isalpha(static_cast<unsigned char>(*end)))
    return std::nullopt;
  return NumberedText{number, end};
}

// The position whose text names the number `text` holds (a plain decimal), in the texts' unit.
std::optional<std::string> TextNamingNumber(const iplug::IParam& param, const std::string& text)
{
  const std::optional<std::string> number = LevelNumber(text, "");
  if (!number)
    return std::nullopt;
  const double value = std::strtod(number->c_str(), nullptr);
  for (const iplug::IParam::DisplayText& entry : param.GetDisplayTexts())
    if (const std::optional<NumberedText> named = NumberIn(entry.text); named && named->number == value)
      return entry.text;
  return std::nullopt;
}

// "(a number alone is in dB: -20 is -20dB)", from the first text that names a number; "" when
// none does.
std::string BareNumberRule(const iplug::IParam& param)
{
  for (const iplug::IParam::DisplayText& entry : param.GetDisplayTexts())
    if (const std::optional<NumberedText> named = NumberIn(entry.text))
      return " (a number alone is in " + named->unit + ": " + entry.text.substr(0, entry.text.size() - named->unit.size()) +
             " is " + entry.text + ")";
  return "";
}

std::string Number(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

} // namespace

const std::vector<ParamOption>& ParamOptions()
{
  return kOptions;
}

const ParamOption* FindParamOption(const std::string& name)
{
  for (const ParamOption& option : kOptions)
    if (EqualsIgnoreCase(name, option.name))
      return &option;
  return nullptr;
}

std::string ParamOptionNames()
{
  std::string names;
  for (const ParamOption& option : kOptions)
    names += (names.empty() ? "" : ", ") + std::string(option.name);
  return names;
}

const iplug::IParam& ParamObject(int paramIdx)
{
  static const struct Objects
  {
    Objects()
    {
      for (const corvale::ParamRow& row : corvale::kParams)
        corvale::DeclareParam(params[row.index], row);
    }
    iplug::IParam params[corvale::kNumParams];
  } objects;
  return objects.params[paramIdx];
}

std::optional<double> ParseParamValue(const ParamOption& option, const std::string& text, ValueSource source)
{
  const iplug::IParam& param = ParamObject(option.index);
  for (const Alias& alias : AliasesFor(option))
    if (EqualsIgnoreCase(text, alias.text))
      return param.StringToValue(alias.step);
  // The parameter's rule matches its texts exactly; hand it the text as it spells it.
  for (const iplug::IParam::DisplayText& entry : param.GetDisplayTexts())
    if (EqualsIgnoreCase(text, entry.text))
      return param.StringToValue(entry.text);

  if (param.GetStepped() && source == ValueSource::kCommandLine && option.kind == ParamOption::kValue)
  {
    // Never a step index: a number names the position whose text shows it, or nothing.
    if (const std::optional<std::string> named = TextNamingNumber(param, text))
      return param.StringToValue(named->c_str());
    return std::nullopt;
  }

  // Its rule would read any leading number and clamp it, so "13" or "75Hz" would quietly
  // become a different setting: accept only what is already a valid value.
  std::string number = text;
  if (param.GetStepped())
  {
    if (!IsDigits(text, 0, text.size()) || text.size() > 9)
      return std::nullopt;
  }
  else
  {
    const std::optional<std::string> level = LevelNumber(text, param.GetLabel());
    if (!level)
      return std::nullopt;
    number = *level;
  }
  const double v = std::strtod(number.c_str(), nullptr);
  if (!(v >= param.GetMin() && v <= param.GetMax()))
    return std::nullopt;
  return param.StringToValue(number);
}

double ParseParamValueOrThrow(const ParamOption& option, const std::string& text, const std::string& where,
                              ValueSource source)
{
  if (const std::optional<double> value = ParseParamValue(option, text, source))
    return *value;
  throw UsageError(where + ": " + Quoted(text) + " is not accepted; use " + AcceptedValues(option, source));
}

std::string AcceptedValues(const ParamOption& option, ValueSource source)
{
  const iplug::IParam& param = ParamObject(option.index);
  const std::string min = Number(param.GetMin());
  const std::string max = Number(param.GetMax());
  if (option.kind != ParamOption::kValue)
  {
    std::string list;
    for (const Alias& alias : AliasesFor(option))
      list += std::string(alias.text) + ", ";
    return list + max + " or " + min;
  }
  if (!param.GetStepped())
    return "a number from " + min + " to " + max + (param.GetLabel().empty() ? "" : ", optionally followed by " + param.GetLabel());
  std::string list;
  for (const iplug::IParam::DisplayText& entry : param.GetDisplayTexts())
    list += entry.text + ", ";
  if (source == ValueSource::kCommandLine && !list.empty())
  {
    list.resize(list.size() - 2);
    const size_t last = list.rfind(", ");
    if (last != std::string::npos)
      list.replace(last, 2, " or ");
    return list + BareNumberRule(param);
  }
  if (!list.empty())
    list.replace(list.size() - 2, 2, " or ");
  return list + "a step " + min + ".." + max;
}

std::string DescribeValue(const ParamOption& option, double value)
{
  const iplug::IParam& param = ParamObject(option.index);
  std::string shown = param.GetDisplay(value, false, false);
  if (!param.GetLabel().empty())
    shown += " " + param.GetLabel();
  std::string text;
  if (const char* own = param.GetDisplayTextForValue(value))
    text = own;
  if (const char* word = SwitchWord(option, value); text.empty() && word)
    text = word;
  return text.empty() ? shown : shown + " (" + text + ")";
}

const char* SwitchWord(const ParamOption& option, double value)
{
  return corvale::SwitchWord(corvale::kParams[option.index], value);
}

} // namespace cli

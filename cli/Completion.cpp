/*
 * Prints, one per line, the candidates a shell can offer while the user types a command: the
 * subcommand names, then a subcommand's option names, then the values an option takes.
 * PrintCompletion picks the stage by how many words are already typed and calls PrintOptions or
 * PrintValues for the later stages. Only subcommands with a non-empty help group are offered or
 * matched.
 */
#include "Completion.h"

#include "ParamOptions.h"
#include "plugin/Presets.h"

namespace cli {

namespace {

// The value's kind as the help shows it, without the range CLI11 appends ("INT:INT in [..]").
std::string ValueKind(const CLI::Option& option)
{
  const std::string type = option.get_type_name();
  // "INT:INT in [0 - 10]" becomes "INT:INT" cut at the first colon, so "INT"; with no colon the
  // whole name stays.
  return type.substr(0, type.find(':'));
}

void PrintOptions(const CLI::App& sub, std::ostream& out)
{
  for (const CLI::Option* option : sub.get_options())
  {
    // A positional argument with no flag name has nothing to type, so it offers no completion.
    if (option->get_positional() && option->get_lnames().empty() && option->get_snames().empty())
      continue;
    std::vector<std::string> names;
    for (const std::string& s : option->get_snames())
      names.push_back("-" + s);
    for (const std::string& l : option->get_lnames())
      names.push_back("--" + l);
    const std::string kind = ValueKind(*option);
    for (const std::string& name : names)
      out << name << (kind.empty() ? "" : " " + kind) << '\n';
  }
}

void PrintValues(const std::string& optionName, std::ostream& out)
{
  if (optionName == "--preset")
  {
    for (const corvale::Preset& preset : corvale::kPresets)
      out << preset.name << '\n';
    return;
  }
  if (optionName.rfind("--", 0) != 0)
    return;
  const ParamOption* option = FindParamOption(optionName.substr(2));
  if (!option || option->kind == ParamOption::kFlag)
    return;
  const iplug::IParam& param = ParamObject(option->index);
  for (const iplug::IParam::DisplayText& entry : param.GetDisplayTexts())
    out << entry.text << '\n';
  // On (1.0) then off (0.0); a word is printed only when SwitchWord gives one for that position.
  for (double position : {1.0, 0.0})
    if (const char* word = SwitchWord(*option, position))
      out << word << '\n';
}

} // namespace

int PrintCompletion(const CLI::App& app, const std::vector<std::string>& words, std::ostream& out)
{
  if (words.empty())
  {
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); }))
      out << sub->get_name() << '\n';
    return 0;
  }
  const CLI::App* sub = nullptr;
  for (const CLI::App* candidate : app.get_subcommands([](const CLI::App*) { return true; }))
    if (candidate->get_name() == words[0] && !candidate->get_group().empty())
      sub = candidate;
  if (!sub)
    return 2;
  if (words.size() == 1)
    PrintOptions(*sub, out);
  else
    PrintValues(words[1], out);
  return 0;
}

} // namespace cli

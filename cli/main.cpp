// corvale: renders audio files through the Corvale plug-in, playing the host.
//   corvale render IN OUT [options]          one file
//   corvale render --out-dir DIR IN... [-j N] many files, in parallel
//   corvale state FILE                      a state chunk in words
//   corvale params                          the parameters and the texts they accept
//   corvale presets                         the factory presets and their values
//   corvale snapshot OUT.png [options]      a picture of the editor with those settings
//   corvale demo [DIR]                      built-in material through a few settings
//   corvale complete [SUB [OPTION]]         (hidden) the words the shell completion offers
//   corvale analyze [--out-dir DIR] [options] measured figures, their data and a report

#include "Automation.h"
#include "analyze/Analyze.h"
#include "AudioFileFormat.h"
#include "Batch.h"
#include "CliError.h"
#include "Completion.h"
#include "Demo.h"
#include "FilePaths.h"
#include "ParamOptions.h"
#include "plugin/Identity.h"
#include "ParamsTable.h"
#include "PresetOptions.h"
#include "RenderEngine.h"
#include "Snapshot.h"
#include "StagedFile.h"
#include "StateChunk.h"
#include "plugin/Corvale.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace cli;

// The settings a command takes for the plug-in: a state file or a preset, then one option per
// parameter.
struct ParamCommandOptions
{
  std::string state;
  std::string preset;
  std::vector<std::string> texts = std::vector<std::string>(ParamOptions().size());
  std::vector<CLI::Option*> given = std::vector<CLI::Option*>(ParamOptions().size());
  std::vector<CLI::Option*> negated = std::vector<CLI::Option*>(ParamOptions().size()); // --no-FLAG
};

struct RenderCommand : ParamCommandOptions
{
  std::vector<std::string> files;
  std::string outDir;
  std::string automation;
  std::string saveState;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int block = 512;
  bool float64 = false;
  CLI::Option* compensate = nullptr;
  CLI::Option* noCompensate = nullptr;
  bool quiet = false;
};

struct AnalyzeCommand : ParamCommandOptions
{
  AnalyzeRequest request;
};

struct SnapshotCommand : ParamCommandOptions
{
  std::string output;
  std::string scale;
  CLI::Option* scaleGiven = nullptr;
  std::string screenFactor = "1";
};

void AddStateOption(CLI::App& app, ParamCommandOptions& command)
{
  app.add_option("--state", command.state,
                 "Start from a state chunk, its bytes as --save-state writes them or their hex as the plug-ins keep "
                 "it; options given win over its values")
    ->type_name("FILE");
}

void AddPresetOption(CLI::App& app, ParamCommandOptions& command)
{
  app.add_option("--preset", command.preset,
                 "Start from a factory preset (corvale presets lists them; any case); options given win over its values")
    ->type_name("NAME");
}

void AddParamOptions(CLI::App& app, ParamCommandOptions& command)
{
  for (size_t i = 0; i < ParamOptions().size(); ++i)
  {
    const ParamOption& option = ParamOptions()[i];
    const iplug::IParam& param = ParamObject(option.index);
    const std::string name = "--" + std::string(option.name);
    const std::string help = param.GetName() + ": " + AcceptedValues(option) + "; default " +
                             DescribeValue(option, param.GetDefault());
    if (option.kind == ParamOption::kFlag)
    {
      command.given[i] = app.add_flag(name)->description(param.GetName() + " " + SwitchWord(option, 1.0) +
                                                         " (default " + SwitchWord(option, param.GetDefault()) + ")");
      // Without it a flag that a --state file has on could not be overridden.
      command.negated[i] = app.add_flag("--no-" + std::string(option.name))
                             ->description(param.GetName() + " " + SwitchWord(option, 0.0) + ", over a --state that has it " +
                                           SwitchWord(option, 1.0));
    }
    else
      command.given[i] = app.add_option(name, command.texts[i], help)->type_name("TEXT");
  }
}

// The preset's values first, so that the options delivered after them win.
std::vector<ParamSetting> ParamSettings(const ParamCommandOptions& command)
{
  std::vector<ParamSetting> settings;
  if (!command.preset.empty())
  {
    if (!command.state.empty())
      throw UsageError("--preset and --state each set every parameter; give one of them");
    settings = PresetSettings(FindPresetOrThrow(command.preset));
  }
  for (size_t i = 0; i < ParamOptions().size(); ++i)
  {
    const bool negated = command.negated[i] && command.negated[i]->count() > 0;
    if (command.given[i]->count() == 0 && !negated)
      continue;
    const ParamOption& option = ParamOptions()[i];
    if (negated && command.given[i]->count() > 0)
      throw UsageError("--" + std::string(option.name) + " and --no-" + option.name + " contradict each other");
    const std::string text = option.kind == ParamOption::kFlag ? SwitchWord(option, negated ? 0.0 : 1.0) : command.texts[i];
    settings.push_back({option.index, ParseParamValueOrThrow(option, text, "--" + std::string(option.name))});
  }
  return settings;
}

// The filter section starts switched out, so a high-pass or low-pass option alone changes
// nothing; say so rather than let a user wonder why the render sounds the same. The switch may
// come from the state file as well as from an option.
void WarnAboutIdleFilters(const RenderSettings& settings, const Corvale& prepared)
{
  bool filterChoice = false;
  bool filterSwitch = prepared.GetParam(corvale::kFilterBypass)->Value() != 0.0;
  for (const ParamSetting& s : settings.params)
    filterChoice |= (s.index == corvale::kHpf || s.index == corvale::kLpf) && s.value != 0.0;
  for (const AutomationEvent& e : settings.automation)
    filterSwitch |= e.index == corvale::kFilterBypass;
  if (filterChoice && !filterSwitch)
    std::cerr << "corvale: warning: --hpf and --lpf act only with the filter section in (--filter in)\n";
}

// A damaged or hand-edited state file restores without complaint in a host; the tool says
// which of its values it does not use as stored, leaving out those the options replace.
void WarnAboutState(const std::string& path, const RenderSettings& settings)
{
  std::vector<bool> overridden(ParamOptions().size(), false);
  for (const ParamSetting& s : settings.params)
    overridden[static_cast<size_t>(s.index)] = true;
  const std::string warning = StateWarning(path, DescribeState(*settings.state), overridden);
  if (!warning.empty())
    std::cerr << "corvale: warning: " << warning << '\n';
}

// The state file written must replace none of the files the command reads or writes.
void CheckSaveStatePath(const RenderCommand& command, const std::vector<RenderTarget>& targets)
{
  const std::string& path = command.saveState;
  auto refuse = [&](const std::string& what) {
    throw CliError("--save-state " + path + ": is " + what + "; choose another name");
  };
  for (const RenderTarget& target : targets)
  {
    if (IsSameFile(target.input, path))
      refuse("the input " + target.input + ", and inputs are never overwritten");
    if (IsSameOutput(target.output, path))
      refuse("also the audio output " + ShownOutput(target.output));
  }
  if (!command.state.empty() && IsSameFile(command.state, path))
    refuse("the state file read (--state), and inputs are never overwritten");
  if (!command.automation.empty() && IsSameFile(command.automation, path))
    refuse("the automation file read, and inputs are never overwritten");
}

// No render writes over a file the command reads: the state or the automation file (the audio
// input is checked by the render itself, since only it knows the file it opened).
void RefuseOutputsThatAreInputs(const RenderCommand& command, std::vector<RenderTarget>& targets)
{
  for (RenderTarget& target : targets)
  {
    if (!target.refusal.empty())
      continue;
    if (!command.state.empty() && IsSameFile(command.state, target.output))
      target.refusal = target.output + ": is the state file read (--state); inputs are never overwritten, choose "
                                       "another output";
    else if (!command.automation.empty() && IsSameFile(command.automation, target.output))
      target.refusal = target.output + ": is the automation file read (--automation); inputs are never "
                                       "overwritten, choose another output";
  }
}

std::vector<RenderTarget> BatchTargets(const RenderCommand& command)
{
  struct stat st{};
  // A folder named for the outputs that is not there yet is made, as `mkdir -p` would.
  std::error_code made;
  if (::stat(command.outDir.c_str(), &st) != 0 && errno == ENOENT &&
      !std::filesystem::create_directories(command.outDir, made) && made)
    throw CliError(SystemMessage("--out-dir " + command.outDir, made.value()));
  if (::stat(command.outDir.c_str(), &st) != 0)
    throw CliError(SystemMessage("--out-dir " + command.outDir, errno));
  if (!S_ISDIR(st.st_mode))
    throw CliError("--out-dir " + command.outDir + ": not a directory");

  // Every input by identity, so that no render replaces a file another one is reading.
  std::map<std::pair<dev_t, ino_t>, std::string> inputs;
  for (const std::string& input : command.files)
    if (::stat(input.c_str(), &st) == 0)
      inputs.emplace(std::make_pair(st.st_dev, st.st_ino), input);

  std::vector<RenderTarget> targets;
  // The file each output lands in, links followed -> the input that writes it: two outputs
  // whose names lead to one file through symbolic links in the folder are one output.
  std::map<std::string, std::string> claimed;
  for (const std::string& input : command.files)
  {
    // --float64 keeps a W64 or CAF input's container and makes every other output a WAV.
    RenderTarget target{input, BatchOutputPath(command.outDir, input, command.float64 && !NameHoldsFloat64(input)),
                        ""};
    if (IsStandardStream(input))
    {
      target.refusal = "-: standard input has no file name to write into --out-dir; render it alone, "
                       "corvale render - OUT";
      targets.push_back(target);
      continue;
    }
    const std::string lands = FinalSpelling(target.output);
    const auto [it, fresh] = claimed.emplace(lands.empty() ? target.output : lands, input);
    const auto overwritten = ::stat(target.output.c_str(), &st) == 0
                               ? inputs.find(std::make_pair(st.st_dev, st.st_ino))
                               : inputs.end();
    if (!fresh && BatchOutputPath(command.outDir, it->second, command.float64) == target.output)
      target.refusal = input + ": has the same file name as " + it->second + "; both would write " + target.output;
    else if (!fresh)
      target.refusal = input + ": its output " + target.output + " leads to the file " + it->second +
                       " writes, " + lands + "; both would write it";
    else if (overwritten != inputs.end())
      target.refusal = input + ": its output " + target.output + " is the input " + overwritten->second +
                       "; inputs are never overwritten, choose another --out-dir";
    targets.push_back(target);
  }
  return targets;
}

// The state file and the parameter options, checked and read.
RenderSettings SettingsFromOptions(const ParamCommandOptions& command)
{
  RenderSettings settings;
  settings.params = ParamSettings(command);
  if (!command.state.empty())
  {
    // Like the automation file, the state file is part of the command: a bad one is a usage
    // error, found before anything is written.
    try
    {
      settings.state = LoadStateFile(command.state);
    }
    catch (const CliError& e)
    {
      throw UsageError(e.what());
    }
  }
  return settings;
}

int RunRender(const RenderCommand& command)
{
  RenderSettings settings = SettingsFromOptions(command);
  settings.blockSize = command.block;
  settings.float64 = command.float64;
  // A host's bounce lines up with its source; the raw delayed stream only when asked for.
  if (command.compensate->count() > 0 && command.noCompensate->count() > 0)
    throw UsageError("--compensate-latency and --no-compensate-latency contradict each other");
  settings.compensateLatency = command.noCompensate->count() == 0;
  if (!command.automation.empty())
    settings.automation = LoadAutomation(command.automation);

  std::vector<RenderTarget> targets;
  if (command.files.empty() || (command.outDir.empty() && command.files.size() != 2))
    throw UsageError("render takes IN OUT, or --out-dir DIR followed by the inputs");
  if (command.outDir.empty())
  {
    if (command.float64)
      CheckFloat64Name(command.files[1]);
    targets.push_back({command.files[0], command.files[1], ""});
  }
  else
    targets = BatchTargets(command);
  RefuseOutputsThatAreInputs(command, targets);

  // The settings are the same for every file, so a batch saves them once. The file is staged
  // before rendering, so an unwritable destination is found before a long render rather than
  // after it, and committed only once a render has succeeded: a command that rendered nothing
  // leaves nothing behind.
  std::unique_ptr<Corvale> prepared = PreparedInstance(settings);
  std::unique_ptr<StagedFile> savedState;
  if (!command.saveState.empty())
  {
    CheckSaveStatePath(command, targets);
    savedState = std::make_unique<StagedFile>(command.saveState);
    WriteStateBytes(savedState->Fd(), SaveState(*prepared), command.saveState);
  }

  WarnAboutIdleFilters(settings, *prepared);
  if (settings.state)
    WarnAboutState(command.state, settings);
  const int failures = RenderAll(targets, settings, command.jobs, command.quiet);
  if (savedState && static_cast<size_t>(failures) < targets.size())
    savedState->Commit();
  return failures == 0 ? 0 : 1;
}

// A number option, the whole text a decimal number.
double ParseNumber(const std::string& option, const std::string& text)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw UsageError(option + " " + text + ": not a number");
  return value;
}

int RunSnapshot(const SnapshotCommand& command)
{
  const RenderSettings settings = SettingsFromOptions(command);
  SnapshotRequest request;
  request.output = command.output;
  request.screenFactor = ParseNumber("--screen-factor", command.screenFactor);
  if (command.scaleGiven->count() > 0)
    request.scale = ParseNumber("--scale", command.scale);
  const SnapshotResult result = WriteSnapshot(request, settings, command.state);
  std::cout << DescribeSnapshot(request, result) << '\n';
  // After the picture rather than before, as it takes no time: a refused snapshot says one
  // thing only.
  if (settings.state)
    WarnAboutState(command.state, settings);
  return 0;
}

// A state or a preset sets every parameter, so the analysis measures that setting as it stands:
// every value is fixed, as if each had been given as an option.
void RunAnalyzeCommand(AnalyzeCommand& command)
{
  const RenderSettings settings = SettingsFromOptions(command);
  // The instance takes the state, then the preset's values and the options over it: the last
  // word on each parameter is its value.
  const std::unique_ptr<Corvale> prepared = PreparedInstance(settings);
  std::vector<bool> given(ParamOptions().size(), settings.state.has_value());
  for (const ParamSetting& s : settings.params)
    given[static_cast<size_t>(s.index)] = true;
  command.request.params.clear();
  for (const ParamOption& option : ParamOptions())
    if (given[static_cast<size_t>(option.index)])
      command.request.params.push_back({option.index, prepared->GetParam(option.index)->Value()});
  if (!command.preset.empty())
    command.request.startedFrom = std::string("the factory preset ") + FindPresetOrThrow(command.preset).name;
  if (settings.state)
  {
    command.request.startedFrom = "the state " + command.state;
    WarnAboutState(command.state, settings);
  }
  RunAnalyze(command.request, std::cout);
}

int RunState(const std::string& path)
{
  PrintStateDescription(std::cout, path, DescribeState(LoadStateFile(path)));
  return 0;
}

// Text for a pipe whose reader went away is lost; say so in the exit status at least.
int CheckedStdout(int status)
{
  if (!std::cout.flush())
  {
    std::cerr << "corvale: cannot write the standard output\n";
    return 1;
  }
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  InstallCleanupHandlers();
  CLI::App app{"Renders audio files through Corvale, one channel of a console mic/line preamp.", "corvale"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("corvale v") + corvale::kVersionText);

  RenderCommand command;
  CLI::App* render = app.add_subcommand("render", "Render IN to OUT, or every input into --out-dir DIR");
  render->add_option("files", command.files, "IN OUT, or with --out-dir the inputs; - is standard input or output");
  render->add_option("--out-dir", command.outDir, "Render each input into DIR under its own file name")
    ->type_name("DIR");
  render->add_option("-j,--jobs", command.jobs, "Files rendered at once with --out-dir (default: one per core)")
    ->check(CLI::Range(1, 1024));
  render->add_option("--block", command.block, "Block size in frames, 1..65536 (default 512)")
    ->check(CLI::Range(1, 65536));
  render->add_option("--automation", command.automation, "Parameter changes, one TIME,NAME,VALUE a line; TIME a block, 1.5s or 72000f")
    ->type_name("FILE");
  AddStateOption(*render, command);
  AddPresetOption(*render, command);
  render->add_option("--save-state", command.saveState,
                     "Write the state chunk of the settings used (--state, then the options); once for a batch")
    ->type_name("FILE");
  render->add_flag("--float64", command.float64,
                   "Write the exact outputs as 64-bit float: WAV, or W64/CAF when OUT is named so");
  command.compensate = render->add_flag("--compensate-latency",
                                        "Line the output up with the input, same length (the default)");
  command.noCompensate = render->add_flag("--no-compensate-latency",
                                          "Keep the reported latency: the raw stream, delayed, its tail cut");
  render->add_flag("-q,--quiet", command.quiet, "No progress bar, and no line for each file written");
  AddParamOptions(*render, command);
  render->footer("Examples:\n"
                 "  corvale render vocal.wav vocal-pre.wav --mic --gain 30dB --filter in --hpf 70Hz\n"
                 "  corvale render - - --gain 30dB < take.wav | aplay\n"
                 "  corvale render --out-dir pre -j 4 takes/*.wav --state session.bin\n"
                 "  corvale render bass.wav bass-di.flac --preset \"bass di\" --output -2\n"
                 "OUT's extension chooses the format (.wav .w64 .aif .aiff .flac .ogg .mp3 .caf); another keeps "
                 "IN's.\n");

  std::string stateFile;
  CLI::App* state = app.add_subcommand("state", "Describe a state chunk: the editor size, and each parameter's stored "
                                                "value and what the plug-in makes of it");
  state->add_option("file", stateFile, "The state file, as --save-state writes it, or its hex text")->required();
  state->footer("Example:\n  corvale state session.bin\n");

  SnapshotCommand snapshotCommand;
  CLI::App* snapshot = app.add_subcommand("snapshot", "Write a PNG of the editor as it opens with the given settings");
  snapshot->add_option("out", snapshotCommand.output, "The PNG file to write")->required();
  snapshotCommand.scaleGiven = snapshot->add_option("--scale", snapshotCommand.scale,
                                                    "The editor's draw scale, 0.5..2.0 (default: the state's, or 1.0)");
  snapshotCommand.scaleGiven->type_name("S");
  snapshot->add_option("--screen-factor", snapshotCommand.screenFactor,
                       "The screen's dots per inch over 96, 0.5..4 (default 1)")
    ->type_name("F");
  AddStateOption(*snapshot, snapshotCommand);
  AddPresetOption(*snapshot, snapshotCommand);
  AddParamOptions(*snapshot, snapshotCommand);
  snapshot->footer("Example:\n  corvale snapshot editor.png --scale 2 --gain 30dB --mic\n");

  AnalyzeCommand analyzeCommand;
  analyzeCommand.request.jobs = command.jobs;
  CLI::App* analyze = app.add_subcommand("analyze", "Measure the plug-in with test signals: figures (PNG), "
                                                    "their data (CSV) and report.md");
  analyze->add_option("--out-dir", analyzeCommand.request.outDir, "Folder for the files (default corvale-analysis)")
    ->type_name("DIR");
  analyze->add_option("--rate", analyzeCommand.request.rate, "Sample rate in Hz (default 48000)")->type_name("R");
  analyze->add_option("-j,--jobs", analyzeCommand.request.jobs, "Measurements run at once (default: one per core)")
    ->check(CLI::Range(1, 1024));
  analyze->add_flag("-q,--quiet", analyzeCommand.request.quiet, "No progress bar");
  AddStateOption(*analyze, analyzeCommand);
  AddPresetOption(*analyze, analyzeCommand);
  AddParamOptions(*analyze, analyzeCommand);
  analyze->footer("Examples:\n"
                  "  corvale analyze --out-dir figures\n"
                  "  corvale analyze --out-dir my-setting --filter in --hpf 70Hz --gain 30dB --mic\n"
                  "  corvale analyze --out-dir session --state session.bin\n");

  CLI::App* params = app.add_subcommand("params", "List the parameters, their ranges, defaults and accepted texts");
  params->footer("Example:\n  corvale params\n");
  CLI::App* presets = app.add_subcommand("presets", "List the factory presets with their values");
  presets->footer("Example:\n  corvale presets\n");
  std::string demoDir = "corvale-demo";
  CLI::App* demo = app.add_subcommand("demo", "Render built-in program material through a few settings");
  demo->add_option("dir", demoDir, "Folder for the files (default corvale-demo)");
  demo->footer("Example:\n  corvale demo /tmp/corvale-demo\n");

  // The shell completion asks the tool itself, so its words never drift from the options.
  CLI::App* complete = app.add_subcommand("complete", "")->group("")->prefix_command();

  try
  {
    app.parse(argc, argv);
  }
  catch (const CLI::ParseError& e)
  {
    if (e.get_exit_code() == 0)
      return app.exit(e); // --help, --version
    std::cerr << "corvale: " << e.what() << '\n';
    // Without a subcommand there is nothing to do: show what there is.
    if (app.get_subcommands().empty())
      std::cerr << '\n' << app.help();
    return 2;
  }

  try
  {
    if (*complete)
      return PrintCompletion(app, complete->remaining(), std::cout);
    if (*render)
      return RunRender(command);
    if (*state)
      return CheckedStdout(RunState(stateFile));
    if (*snapshot)
      return CheckedStdout(RunSnapshot(snapshotCommand));
    if (*analyze)
      RunAnalyzeCommand(analyzeCommand);
    if (*params)
      PrintParamsTable(std::cout);
    if (*presets)
      PrintPresetsTable(std::cout);
    if (*demo)
      RunDemo(demoDir, std::cout);
    return CheckedStdout(0);
  }
  catch (const UsageError& e)
  {
    std::cerr << "corvale: " << e.what() << '\n';
    return 2;
  }
  catch (const std::exception& e)
  {
    std::cerr << "corvale: " << e.what() << '\n';
    return 1;
  }
}

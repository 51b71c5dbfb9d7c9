// corvale_claphost: loads a CLAP plug-in and checks or renders through it.
//
//   corvale_claphost params PLUGIN.clap                 the parameters, with their default's text
//   corvale_claphost roundtrip PLUGIN.clap              value → text → value for every parameter
//   corvale_claphost texts PLUGIN.clap                  the version, and each parameter's text at a few values
//   corvale_claphost presets PLUGIN.clap [NAME...]      the presets the plug-in lists, then loads each
//                                                       named one in turn and prints every value
//   corvale_claphost latency PLUGIN.clap [--set ...]    the latency once the settings are processed
//   corvale_claphost state PLUGIN.clap OUT [AGAIN] [--set ...]
//                                                       saves, loads into a fresh instance, saves again
//   corvale_claphost render PLUGIN.clap IN OUT [--set NAME=VALUE]... [--block N[,N...]] [--state FILE]
//
// --set takes a parameter's name (any case) or id and a plain value. --id picks a plug-in in a
// file that holds several. Settings and state go in before activation, so they hold from the
// first sample; a render is one uninterrupted bounce (a restart the plug-in asks for during it
// is left for after, as a host bouncing offline does).

#include "ClapPlugin.h"
#include "HostAudio.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

using claphost::ClapPlugin;
using claphost::ParamValues;

struct Options
{
  std::string plugin, id, input, output, again, stateFile, blocks = "512";
  size_t readSize = 4096;
  std::vector<std::string> sets;
};

ParamValues Settings(const ClapPlugin& plugin, const std::vector<std::string>& sets)
{
  ParamValues values;
  for (const std::string& set : sets)
  {
    const auto [name, value] = testhost::SplitAssignment(set);
    values.emplace_back(plugin.FindParam(name).id, std::stod(value));
  }
  return values;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(path + ": cannot read");
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error(path + ": cannot write");
}

int ListParams(const ClapPlugin& plugin)
{
  std::printf("plugin %s \"%s\"\n", plugin.Descriptor().id, plugin.Descriptor().name);
  for (const claphost::ParamInfo& info : plugin.Params())
  {
    const std::string text = plugin.ValueToText(info.id, info.defaultValue).value_or("?");
    std::printf("%u \"%s\" %g..%g default %g \"%s\"%s\n", info.id, info.name.c_str(), info.minimum, info.maximum,
                info.defaultValue, text.c_str(), (info.flags & CLAP_PARAM_IS_STEPPED) ? " stepped" : "");
  }
  return 0;
}

// What a host shows: the plug-in's version, then each parameter's text at every step, or for
// a continuous one at its ends, its default and a few values between.
int Texts(const ClapPlugin& plugin)
{
  std::printf("version \"%s\"\n", plugin.Descriptor().version ? plugin.Descriptor().version : "");
  for (const claphost::ParamInfo& info : plugin.Params())
  {
    std::vector<double> values;
    if (info.flags & CLAP_PARAM_IS_STEPPED)
      for (double v = info.minimum; v <= info.maximum; v += 1.0)
        values.push_back(v);
    else
      values = {info.minimum, info.defaultValue - 3.5, info.defaultValue, info.defaultValue + 0.26, info.maximum};
    for (const double value : values)
      std::printf("%u \"%s\" %.9g: \"%s\"\n", info.id, info.name.c_str(), value,
                  plugin.ValueToText(info.id, value).value_or("(no text)").c_str());
  }
  return 0;
}

int Presets(ClapPlugin& plugin, const std::vector<std::string>& names)
{
  for (const auto& [name, key] : plugin.DiscoverPresets())
    std::printf("listed \"%s\" key \"%s\"\n", name.c_str(), key.c_str());
  for (const std::string& name : names)
  {
    if (!plugin.LoadPreset(name))
    {
      std::fprintf(stderr, "corvale_claphost: the preset \"%s\" did not load\n", name.c_str());
      return 1;
    }
    std::printf("preset \"%s\":", name.c_str());
    for (const claphost::ParamInfo& info : plugin.Params())
      std::printf(" %u=%.9g", info.id, plugin.Value(info.id));
    std::printf("\n");
  }
  return 0;
}

// Stepped parameters at every step, continuous ones at 97 points across their range: the
// text of a value must read back as that value, or as one whose text is the same (a continuous
// value shown to one decimal comes back rounded).
int RoundTrip(const ClapPlugin& plugin)
{
  int failures = 0;
  for (const claphost::ParamInfo& info : plugin.Params())
  {
    const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
    const int points = stepped ? static_cast<int>(std::lround(info.maximum - info.minimum)) + 1 : 97;
    for (int i = 0; i < points; ++i)
    {
      const double value = stepped ? info.minimum + i : info.minimum + (info.maximum - info.minimum) * i / (points - 1);
      const std::optional<std::string> text = plugin.ValueToText(info.id, value);
      const std::optional<double> back = text ? plugin.TextToValue(info.id, *text) : std::nullopt;
      const std::optional<std::string> again = back ? plugin.ValueToText(info.id, *back) : std::nullopt;
      const bool ok = back && (stepped ? *back == value : again == text);
      if (!ok)
      {
        ++failures;
        std::printf("FAIL %u \"%s\" %g -> \"%s\" -> %s\n", info.id, info.name.c_str(), value,
                    text.value_or("(none)").c_str(), back ? std::to_string(*back).c_str() : "(none)");
      }
    }
  }
  std::printf("%d round trip failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}

int Latency(ClapPlugin& plugin, const ParamValues& settings)
{
  plugin.Flush(settings);
  plugin.Activate(48000.0, 64);
  plugin.Process(claphost::Planar(static_cast<size_t>(plugin.AudioChannels(true)), std::vector<float>(64)));
  plugin.HandleRequests();
  std::printf("latency %u changed %d restarts %d\n", plugin.Latency(), plugin.LatencyChangedCount(),
              plugin.RestartRequestCount());
  return 0;
}

int State(const Options& options)
{
  std::vector<uint8_t> first;
  {
    ClapPlugin plugin(options.plugin, options.id);
    plugin.Flush(Settings(plugin, options.sets));
    first = plugin.SaveState();
  }
  ClapPlugin fresh(options.plugin, options.id);
  if (!fresh.LoadState(first, options.readSize))
    throw std::runtime_error("the fresh instance refused the saved state");
  const std::vector<uint8_t> second = fresh.SaveState();
  WriteFile(options.output, first);
  if (!options.again.empty())
    WriteFile(options.again, second);
  std::printf("state %zu bytes, saved again %s\n", first.size(), first == second ? "identical" : "DIFFERENT");
  return first == second ? 0 : 1;
}

int Render(const Options& options)
{
  const testhost::BlockPlan plan(options.blocks);
  const testhost::PlanarAudio in = testhost::ReadAudio(options.input);
  ClapPlugin plugin(options.plugin, options.id);
  if (static_cast<int>(in.channels.size()) != plugin.AudioChannels(true))
    throw std::runtime_error("the input has " + std::to_string(in.channels.size()) + " channel(s), the plug-in " +
                             std::to_string(plugin.AudioChannels(true)) + " input channel(s)");
  if (!options.stateFile.empty() && !plugin.LoadState(ReadFile(options.stateFile)))
    throw std::runtime_error(options.stateFile + ": the plug-in refused the state");
  plugin.Flush(Settings(plugin, options.sets));
  plugin.Activate(in.rate, static_cast<uint32_t>(plan.Largest()));

  testhost::PlanarAudio out;
  out.rate = in.rate;
  out.channels.assign(static_cast<size_t>(plugin.AudioChannels(false)), std::vector<float>(static_cast<size_t>(in.Frames())));
  testhost::RenderInBlocks(in, out, plan, [&](const float* const* inputs, float* const* outputs, int frames, int64_t) {
    plugin.Process(inputs, outputs, static_cast<uint32_t>(frames));
  });
  plugin.Deactivate();
  testhost::WriteFloatWav(options.output, out);
  std::printf("latency %u\n", plugin.Latency());
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  CLI::App app{"Loads a CLAP plug-in and checks or renders through it"};
  app.require_subcommand(1);
  app.add_option("--id", options.id, "The plug-in's id when the file holds several");
  auto plugin = [&](CLI::App* command) { command->add_option("plugin", options.plugin, "The .clap file")->required(); };
  auto settings = [&](CLI::App* command) {
    command->add_option("--set", options.sets, "NAME=VALUE, by parameter name or id, plain value");
  };

  CLI::App* params = app.add_subcommand("params", "List the parameters");
  plugin(params);
  CLI::App* roundtrip = app.add_subcommand("roundtrip", "Value to text to value for every parameter");
  plugin(roundtrip);
  CLI::App* texts = app.add_subcommand("texts", "The version and each parameter's text at a few values");
  plugin(texts);
  std::vector<std::string> presetNames;
  CLI::App* presets = app.add_subcommand("presets", "Load presets by name; print every value after each");
  plugin(presets);
  presets->add_option("names", presetNames, "Preset names, loaded in turn");
  CLI::App* latency = app.add_subcommand("latency", "The latency with the given settings");
  plugin(latency);
  settings(latency);
  CLI::App* state = app.add_subcommand("state", "Save, load into a fresh instance, save again");
  plugin(state);
  state->add_option("output", options.output, "Where the first saved state goes")->required();
  state->add_option("again", options.again, "Where the state saved after the load goes");
  state->add_option("--read-size", options.readSize, "Most bytes the load is given per read (default 4096)")
    ->check(CLI::Range(1, 1 << 20));
  settings(state);
  CLI::App* render = app.add_subcommand("render", "Render a file (32-bit float WAV out)");
  plugin(render);
  render->add_option("input", options.input)->required();
  render->add_option("output", options.output)->required();
  render->add_option("--block", options.blocks, "Block size, or a comma-separated list cycled through");
  render->add_option("--state", options.stateFile, "A state saved by the state command, loaded first");
  settings(render);
  CLI11_PARSE(app, argc, argv);

  try
  {
    if (params->parsed())
      return ListParams(ClapPlugin(options.plugin, options.id));
    if (roundtrip->parsed())
      return RoundTrip(ClapPlugin(options.plugin, options.id));
    if (texts->parsed())
      return Texts(ClapPlugin(options.plugin, options.id));
    if (presets->parsed())
    {
      ClapPlugin instance(options.plugin, options.id);
      return Presets(instance, presetNames);
    }
    if (latency->parsed())
    {
      ClapPlugin instance(options.plugin, options.id);
      return Latency(instance, Settings(instance, options.sets));
    }
    if (state->parsed())
      return State(options);
    return Render(options);
  }
  catch (const std::exception& e)
  {
    std::cerr << "corvale_claphost: " << e.what() << "\n";
    return 1;
  }
}

// corvale_lv2host: renders a file through any LV2 plug-in, or times one.
//
//   corvale_lv2host URI IN.wav OUT.wav [--set SYMBOL=VALUE]... [--block N[,N...]]
//                   [--preset URI] [--state NAME=VALUE]... [--state-hex HEX]
//                   [--print-state] [--print-latency]
//   corvale_lv2host URI --time PASSES [IN.wav] [--seconds S] [--rate R] [--block N] [--set ...]
//   corvale_lv2host URI --ports
//
// Setup runs in the order a host restores a session: port defaults, the preset, the --set
// values, the state, then activation. The output is always 32-bit float WAV.

#include "HostAudio.h"
#include "Lv2Plugin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <random>

namespace {

using testhost::BlockPlan;
using testhost::PlanarAudio;

struct Options
{
  std::string uri, input, output, preset, stateHex;
  std::vector<std::string> sets, states;
  std::string blocks = "512";
  bool printState = false, printLatency = false, listPorts = false;
  int timePasses = 0;
  double seconds = 5.0;
  int rate = 48000;
};

// Deterministic noise at about -12 dBFS for timing without an input file.
PlanarAudio Noise(int channels, int rate, double seconds)
{
  PlanarAudio audio;
  audio.rate = rate;
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> uniform(-0.25f, 0.25f);
  audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(rate * seconds)));
  for (std::vector<float>& channel : audio.channels)
    for (float& sample : channel)
      sample = uniform(random);
  return audio;
}

// Runs the whole input through the plug-in in the plan's blocks. The first block's latency
// report goes to `latency`.
void Render(lv2host::Lv2Plugin& plugin, const PlanarAudio& in, PlanarAudio& out, const BlockPlan& plan, int* latency)
{
  testhost::RenderInBlocks(in, out, plan, [&](const float* const* inputs, float* const* outputs, int frames, int64_t block) {
    plugin.Run(inputs, outputs, frames);
    if (block == 0 && latency)
      *latency = plugin.Latency();
  });
}

int Main(const Options& options)
{
  const BlockPlan plan(options.blocks);
  PlanarAudio in;
  if (!options.input.empty())
    in = testhost::ReadAudio(options.input);

  lv2host::Lv2World world;
  // Like a real host, it announces the length it usually runs (the plan's first block) as the
  // nominal one and the plan's longest as the maximum.
  lv2host::Lv2Plugin plugin(world, options.uri, options.input.empty() ? options.rate : in.rate, plan.Largest(),
                            plan.First());

  if (options.listPorts)
  {
    std::printf("audio %d in, %d out\n", plugin.AudioInputs(), plugin.AudioOutputs());
    for (const lv2host::ControlPort& port : plugin.ControlInputs())
      std::printf("%u %s \"%s\" default %g range %g..%g\n", port.index, port.symbol.c_str(), port.name.c_str(),
                  port.defaultValue, port.minimum, port.maximum);
    return 0;
  }

  if (!options.preset.empty())
    plugin.LoadPreset(options.preset);
  for (const std::string& set : options.sets)
  {
    const auto [symbol, value] = testhost::SplitAssignment(set);
    plugin.SetControl(symbol, std::stof(value));
  }
  std::map<std::string, std::string> state;
  for (const std::string& item : options.states)
    state.insert(testhost::SplitAssignment(item));
  if (!options.stateHex.empty())
    state["chunk"] = options.stateHex;
  if (!state.empty())
    plugin.RestoreState(state);

  if (options.input.empty())
    in = Noise(plugin.AudioInputs(), options.rate, options.seconds);
  if (static_cast<int>(in.channels.size()) != plugin.AudioInputs())
    throw std::runtime_error("the input has " + std::to_string(in.channels.size()) + " channel(s), the plug-in " +
                             std::to_string(plugin.AudioInputs()) + " audio input(s)");
  PlanarAudio out;
  out.rate = in.rate;
  out.channels.assign(static_cast<size_t>(plugin.AudioOutputs()), std::vector<float>(static_cast<size_t>(in.Frames())));

  plugin.Activate();
  if (options.timePasses > 0)
  {
    // One pass to warm caches and settle the plug-in, then the best and the median pass: on a
    // shared machine the best is the plug-in's own cost, the median shows the noise.
    Render(plugin, in, out, plan, nullptr);
    std::vector<double> perFrame;
    for (int pass = 0; pass < options.timePasses; ++pass)
    {
      const int64_t start = testhost::NowNs();
      Render(plugin, in, out, plan, nullptr);
      perFrame.push_back(static_cast<double>(testhost::NowNs() - start) / static_cast<double>(in.Frames()));
    }
    std::sort(perFrame.begin(), perFrame.end());
    std::printf("ns_per_frame best %.1f median %.1f frames %" PRId64 " block %s\n", perFrame.front(),
                perFrame[perFrame.size() / 2], in.Frames(), options.blocks.c_str());
    return 0;
  }

  int latency = -1;
  Render(plugin, in, out, plan, &latency);
  if (options.printLatency)
    std::printf("latency %d\n", latency);
  if (options.printState)
    for (const auto& [key, value] : plugin.SaveState())
      std::printf("state %s %s\n", key.c_str(), value.c_str());
  plugin.Deactivate();
  testhost::WriteFloatWav(options.output, out);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  CLI::App app{"Renders a file through an LV2 plug-in, or times one"};
  app.add_option("uri", options.uri, "The plug-in's URI")->required();
  app.add_option("input", options.input, "Input audio file");
  app.add_option("output", options.output, "Output WAV (32-bit float)");
  app.add_option("--set", options.sets, "SYMBOL=VALUE for a control input");
  app.add_option("--block", options.blocks, "Block size, or a comma-separated list cycled through");
  app.add_option("--preset", options.preset, "A preset's URI, loaded before the --set values");
  app.add_option("--state", options.states, "NAME=VALUE handed to the state restore under the key ending in NAME");
  app.add_option("--state-hex", options.stateHex, "Shorthand for --state chunk=HEX");
  app.add_flag("--print-state", options.printState, "Print the state saved after the render");
  app.add_flag("--print-latency", options.printLatency, "Print the latency reported after the first block");
  app.add_flag("--ports", options.listPorts, "List the control inputs and stop");
  app.add_option("--time", options.timePasses, "Time this many passes over the input and print ns per frame")
    ->check(CLI::Range(1, 1000));
  app.add_option("--seconds", options.seconds, "Length of the generated noise when timing without an input")
    ->check(CLI::Range(0.1, 600.0));
  app.add_option("--rate", options.rate, "Sample rate without an input file")->check(CLI::Range(8000, 768000));
  CLI11_PARSE(app, argc, argv);

  if (!options.listPorts && options.timePasses == 0 && (options.input.empty() || options.output.empty()))
  {
    std::cerr << "corvale_lv2host: a render needs an input and an output file\n";
    return 2;
  }
  try
  {
    return Main(options);
  }
  catch (const std::exception& e)
  {
    std::cerr << "corvale_lv2host: " << e.what() << "\n";
    return 1;
  }
}

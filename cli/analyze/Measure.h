// The measurements behind the figures: test signals rendered through the plug-in along the
// same host path as `corvale render`, many at once, and the settings they are rendered with.
#pragma once

#include "cli/ParamOptions.h"
#include "plugin/Parameters.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace analyze {

// All nine parameter values of one setting, in parameter order.
using Values = std::array<double, corvale::kNumParams>;

// The parameters the user fixed on the command line. A figure that goes through several values
// of a parameter shows only the fixed one; every other figure takes the fixed value over its own.
class Pins
{
public:
  explicit Pins(const std::vector<cli::ParamSetting>& settings);

  // `values` with the fixed parameters put over them.
  Values Apply(Values values) const;
  // The values a figure goes through: `sweep`, or the fixed value alone.
  std::vector<double> Sweep(corvale::EParams index, std::vector<double> sweep) const;
  bool Fixed(corvale::EParams index) const { return mFixed[index].has_value(); }

private:
  std::array<std::optional<double>, corvale::kNumParams> mFixed;
};

// The parameters' defaults, as a fresh instance holds them.
Values DefaultValues();
// Values with some of them changed: With({{kHpf, 2}, {kFilterBypass, 1}}).
Values With(std::initializer_list<std::pair<corvale::EParams, double>> changes);
// The parameter's display text for a value ("70Hz"), or the number.
std::string ValueText(corvale::EParams index, double value);

// The setting in an engineer's words, for titles: which sections are in and what they are set
// to ("filter section in, low-pass 6kHz, amplifier in at Gain 20dB, line voicing"). The
// parameters in `shownElsewhere` (what the figure goes through) are left out.
std::string SettingWords(const Values& values, std::initializer_list<corvale::EParams> shownElsewhere = {});

// A sine at `frequency` Hz and `amplitude`, faded in over 0.1 s so that the high-pass stages
// see no step, then held: `settle` frames to let every filter settle, then `frames` to analyse.
std::vector<float> Sine(double frequency, double amplitude, int rate, size_t settle, size_t frames);
// An exponential sweep from `from` to `to` Hz over `seconds`, faded in over its first 0.1 s.
std::vector<float> Sweep(double from, double to, double amplitude, int rate, double seconds);
// `amplitude` on the first sample, then `frames` - 1 zeros.
std::vector<float> Impulse(double amplitude, size_t frames);

// The plug-in's exact outputs for `input` with `values`, and the latency it reported.
struct Rendered
{
  std::vector<double> output;
  int latency = 0;
};
Rendered Render(const Values& values, const std::vector<float>& input, int rate);

// Work items run on `workers` threads, the progress bar advanced by each item's seconds of
// audio. Items write their results into storage their creator keeps; the first exception
// thrown is rethrown once all have stopped.
struct Job
{
  double seconds;
  std::function<void()> run;
};
void RunJobs(const std::vector<Job>& jobs, int workers, bool quiet);

} // namespace analyze

/*
 * Builds test signals and parameter settings for measurements and renders them through the
 * plug-in. Values come from DefaultValues or With, then Pins::Apply lays the command-line fixed
 * parameters over them, and Pins::Sweep narrows a figure's list of values to the fixed one.
 * SettingWords turns a Values into title text. Sine, Sweep and Impulse make inputs that Render
 * sends, with every parameter set, to cli::RenderSignal. RunJobs runs such renders on worker
 * threads under one progress bar sized by the jobs' total audio seconds.
 */
#include "Measure.h"

#include "cli/Parallel.h"
#include "cli/ProgressBar.h"
#include "cli/RenderEngine.h"
#include "platform/IPluginBase.h"

#include <algorithm>
#include <cmath>

namespace analyze {

// Each setting's index selects its slot, and a later setting for the same index overwrites an
// earlier one; slots no setting names stay empty.
Pins::Pins(const std::vector<cli::ParamSetting>& settings)
{
  for (const cli::ParamSetting& setting : settings)
    mFixed[static_cast<size_t>(setting.index)] = setting.value;
}

Values Pins::Apply(Values values) const
{
  for (size_t i = 0; i < values.size(); ++i)
    if (mFixed[i])
      values[i] = *mFixed[i];
  return values;
}

std::vector<double> Pins::Sweep(corvale::EParams index, std::vector<double> sweep) const
{
  // A fixed parameter replaces the whole list with one entry, so the figure draws a single curve.
  if (mFixed[index])
    return {*mFixed[index]};
  return sweep;
}

Values DefaultValues()
{
  Values values{};
  for (int i = 0; i < corvale::kNumParams; ++i)
    values[static_cast<size_t>(i)] = cli::ParamObject(i).GetDefault();
  return values;
}

Values With(std::initializer_list<std::pair<corvale::EParams, double>> changes)
{
  Values values = DefaultValues();
  for (const auto& [index, value] : changes)
    values[index] = value;
  return values;
}

std::string ValueText(corvale::EParams index, double value)
{
  const iplug::IParam& param = cli::ParamObject(index);
  if (const char* text = param.GetDisplayTextForValue(value))
    return text;
  return param.GetDisplay(value, false, false);
}

std::string SettingWords(const Values& values, std::initializer_list<corvale::EParams> shownElsewhere)
{
  using namespace corvale;
  // True when the parameter is absent from shownElsewhere, so its word belongs in this text.
  auto shown = [&](EParams index) {
    return std::find(shownElsewhere.begin(), shownElsewhere.end(), index) == shownElsewhere.end();
  };
  std::vector<std::string> words;
  // The filter section is out unless switched in; only a section in is worth a word.
  if (shown(kFilterBypass) && values[kFilterBypass] != 0.0)
    words.push_back("filter section in");
  // Filter positions only get words while the section is in, whether or not the bypass word itself
  // is printed.
  if (values[kFilterBypass] != 0.0)
    for (const auto& [index, name] : {std::pair{kHpf, "high-pass "}, std::pair{kLpf, "low-pass "}})
      if (shown(index) && values[index] != 0.0)
        words.push_back(name + ValueText(index, values[index]));
  if (shown(kPreampBypass) && values[kPreampBypass] == 0.0)
    words.push_back("amplifier out");
  if (values[kPreampBypass] != 0.0)
  {
    // With the bypass word left out, the gain text starts the entry on its own as "Gain ...".
    std::string amplifier = shown(kPreampBypass) ? "amplifier in" : "";
    if (shown(kGain))
      amplifier += (amplifier.empty() ? "Gain " : " at Gain ") + ValueText(kGain, values[kGain]);
    if (!amplifier.empty())
      words.push_back(amplifier);
    if (shown(kMicPre))
      words.push_back(values[kMicPre] != 0.0 ? "mic voicing" : "line voicing");
    if (shown(kOversampling) && values[kOversampling] != 0.0)
      words.push_back("oversampled");
  }
  if (shown(kPhase) && values[kPhase] != 0.0)
    words.push_back("polarity inverted");
  if (shown(kOutput) && values[kOutput] != 0.0)
    words.push_back("output " + ValueText(kOutput, values[kOutput]) + " dB");
  // Joins the words with ", ", giving an empty string when no word applies.
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : ", ") + word;
  return text;
}

std::vector<float> Sine(double frequency, double amplitude, int rate, size_t settle, size_t frames)
{
  std::vector<float> signal(settle + frames);
  // Fade length is a tenth of a second in frames: 4800 at 48000 Hz.
  const size_t fade = static_cast<size_t>(rate / 10);
  for (size_t i = 0; i < signal.size(); ++i)
  {
    // The phase from the whole-number product keeps the tone exactly periodic in the frame.
    const double cycles = std::fmod(frequency * static_cast<double>(i), static_cast<double>(rate));
    double gain = amplitude;
    // Raised-cosine gain climbs from 0 at frame 0 to nearly 1 at the last faded frame, then stays
    // at amplitude.
    if (i < fade)
      gain *= 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / static_cast<double>(fade));
    signal[i] = static_cast<float>(gain * std::sin(2.0 * M_PI * cycles / rate));
  }
  return signal;
}

std::vector<float> Sweep(double from, double to, double amplitude, int rate, double seconds)
{
  std::vector<float> signal(static_cast<size_t>(seconds * rate));
  // Exponential rate per second: 20 Hz to 20 kHz over 10 s gives ln(1000)/10, about 0.69.
  const double growth = std::log(to / from) / seconds;
  const size_t fade = static_cast<size_t>(rate / 10);
  for (size_t i = 0; i < signal.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    // Integrating the instantaneous frequency from·exp(growth·t) gives this phase, so the
    // frequency starts at `from` and reaches `to` at `seconds`.
    const double phase = 2.0 * M_PI * from * (std::exp(growth * t) - 1.0) / growth;
    double gain = amplitude;
    if (i < fade)
      gain *= 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / static_cast<double>(fade));
    signal[i] = static_cast<float>(gain * std::sin(phase));
  }
  return signal;
}

std::vector<float> Impulse(double amplitude, size_t frames)
{
  std::vector<float> signal(frames, 0.0f);
  signal[0] = static_cast<float>(amplitude);
  return signal;
}

Rendered Render(const Values& values, const std::vector<float>& input, int rate)
{
  cli::RenderSettings settings;
  settings.float64 = true; // the exact outputs, not rounded for a host buffer
  // Every parameter is passed, so the render never falls back on its own defaults.
  for (int i = 0; i < corvale::kNumParams; ++i)
    settings.params.push_back({i, values[static_cast<size_t>(i)]});
  cli::RenderedSignal rendered = cli::RenderSignal(input, rate, settings);
  return {std::move(rendered.samples), rendered.latency};
}

void RunJobs(const std::vector<Job>& jobs, int workers, bool quiet)
{
  const bool terminal = cli::CanShowProgress(quiet);
  // Total audio seconds set the bar's length; each finished job then advances it by its own share.
  double seconds = 0.0;
  for (const Job& job : jobs)
    seconds += job.seconds;
  cli::ProgressBar progress(seconds, terminal);
  cli::Parallel(jobs.size(), workers, [&](size_t i) {
    jobs[i].run();
    progress.Advance(jobs[i].seconds);
  });
}

} // namespace analyze

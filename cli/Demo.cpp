/*
 * Writes a demo folder: synthesises the demo signal at 48 kHz, saves it as a stereo 32-bit float
 * WAV, then renders that input once per row of kRows and prints a table. Each row's option texts
 * go through ParseParamValueOrThrow, the rule the command line uses, so a text the parameter
 * rejects throws UsageError. Every written file is read back and measured for peak and RMS across
 * all channels.
 */
#include "Demo.h"

#include "AudioFile.h"
#include "CliError.h"
#include "DemoSignal.h"
#include "ParamOptions.h"
#include "RenderEngine.h"
#include "StagedFile.h"
#include "TextTable.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace cli {

namespace {

// The synthesis rate, and so the rate of input.wav and every render; the closing message states it
// as 48 kHz.
constexpr int kDemoRate = 48000;

struct DemoRow
{
  const char* file;
  std::vector<std::pair<corvale::EParams, const char*>> options; // texts as on the command line
};

// Four renders. The empty option list renders with every parameter at its default and is listed as
// "(defaults)".
const std::vector<DemoRow> kRows = {
  {"default.wav", {}},
  {"hot-mic-oversampled.wav",
   {{corvale::kGain, "30dB"}, {corvale::kMicPre, "on"}, {corvale::kOversampling, "on"}, {corvale::kOutput, "1"}}},
  {"filter-70Hz-6kHz.wav", {{corvale::kFilterBypass, "in"}, {corvale::kHpf, "70Hz"}, {corvale::kLpf, "6kHz"}}},
  {"bypass.wav", {{corvale::kPreampBypass, "out"}, {corvale::kFilterBypass, "out"}}},
};

void WriteInput(const std::string& path, const StereoSignal& signal)
{
  // Interleaved left/right frames, as WriteFloat takes a frame count; the frame count comes from
  // left alone, so both channels are expected to be the same length.
  std::vector<float> interleaved;
  interleaved.reserve(signal.left.size() * 2);
  for (size_t i = 0; i < signal.left.size(); ++i)
    interleaved.insert(interleaved.end(), {signal.left[i], signal.right[i]});
  SF_INFO info{};
  info.samplerate = signal.rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // The file is written and closed before Commit, so the staged data is complete before it is
  // committed.
  StagedFile staged(path);
  AudioFile file = AudioFile::OpenWrite(staged.Fd(), path, info);
  file.WriteFloat(interleaved.data(), static_cast<sf_count_t>(signal.left.size()));
  file.Close();
  staged.Commit();
}

// Peak and RMS over all channels of what was written, read back as any player would read it.
std::pair<std::string, std::string> MeasureLevels(const std::string& path)
{
  AudioFile file = AudioFile::OpenRead(path);
  // Room for 4096 frames of every channel: ReadFloat counts frames, so the inner loop walks n
  // times Channels() samples.
  std::vector<float> block(4096 * static_cast<size_t>(file.Channels()));
  double peak = 0.0, sumOfSquares = 0.0;
  long long samples = 0;
  for (sf_count_t n; (n = file.ReadFloat(block.data(), 4096)) > 0;)
    for (sf_count_t i = 0; i < n * file.Channels(); ++i)
    {
      const double v = block[static_cast<size_t>(i)];
      peak = std::max(peak, std::fabs(v));
      sumOfSquares += v * v;
      ++samples;
    }
  // RMS is taken over every sample of every channel; an empty file gives 0 to Decibels instead of
  // dividing by zero.
  return {Decibels(peak), Decibels(samples > 0 ? std::sqrt(sumOfSquares / static_cast<double>(samples)) : 0.0)};
}

} // namespace

void RunDemo(const std::string& dir, std::ostream& out)
{
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec)
    throw CliError(dir + ": cannot create the folder: " + ec.message());

  const std::string input = (fs::path(dir) / "input.wav").string();
  WriteInput(input, SynthesiseDemoSignal(kDemoRate));
  const auto [inPeak, inRms] = MeasureLevels(input);
  std::vector<TableRow> rows = {{"FILE", "SETTINGS", "PEAK dBFS", "RMS dBFS", "LATENCY"},
                                {"input.wav", "(drum-and-bass loop and 100 Hz-4 kHz sweep)", inPeak, inRms, "-"}};

  for (const DemoRow& row : kRows)
  {
    RenderSettings settings;
    // Compensated, as `corvale render` renders by default, so that every render lines up with
    // input.wav for A/B listening.
    settings.compensateLatency = true;
    std::string shown;
    for (const auto& [index, text] : row.options)
    {
      // Indexes the option list by the EParams value, which relies on ParamOptions() being in
      // parameter order.
      const ParamOption& option = ParamOptions()[static_cast<size_t>(index)];
      const char* name = option.name;
      settings.params.push_back({option.index, ParseParamValueOrThrow(option, text, name)});
      shown += (shown.empty() ? "--" : " --") + std::string(name);
      // A flag is shown by its name alone, since it takes no text on the command line; its "on"
      // text is dropped from the shown settings.
      if (option.kind != ParamOption::kFlag)
        shown += " " + std::string(text);
    }
    const std::string output = (fs::path(dir) / row.file).string();
    const RenderResult result = RenderFile(input, output, settings, nullptr);
    const auto [peak, rms] = MeasureLevels(output);
    rows.push_back({row.file, shown.empty() ? "(defaults)" : shown, peak, rms, std::to_string(result.latency)});
  }

  // One flag per column, set for the three numeric columns.
  PrintTable(out, rows, {false, false, true, true, true});
  out << "\nWritten to " << dir << " (48 kHz stereo, 32-bit float). Every render is latency-compensated,\n"
      << "as `corvale render` renders by default (--no-compensate-latency keeps the delay), so it lines\n"
      << "up sample for sample with input.wav; LATENCY is what the plug-in reported and was removed.\n";
}

} // namespace cli

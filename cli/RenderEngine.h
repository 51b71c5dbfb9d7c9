// Renders one audio file through one plug-in instance, playing the host through the binding:
// the state chunk and the settings before the instance is initialised, then fixed-size blocks
// with the automation delivered between them.
#pragma once

#include "Automation.h"
#include "ParamOptions.h"
#include "StateChunk.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Corvale;

namespace cli {

class ProgressBar;

struct RenderSettings
{
  // Both delivered before initialisation, so nothing glides in: the state chunk first, as a
  // host restores a session, then the options, which therefore win over its values.
  std::optional<StateBytes> state;
  std::vector<ParamSetting> params;
  std::vector<AutomationEvent> automation; // as ParseAutomation gives them; placed per file
  int blockSize = 512;
  bool float64 = false;           // 64-bit float (WAV, W64, CAF) of the plug-in's exact outputs
  bool compensateLatency = false; // output lines up with the input, same length
};

struct RenderResult
{
  int latency = 0;               // as reported after the last block
  int format = 0;                // libsndfile's code of the file written
  int sampleRate = 0;
  double peak = 0.0;             // largest magnitude written, before the format rounds it
  long long frames = 0;
  long long blocks = 0;
  long long unappliedChanges = 0; // automation for blocks the file does not reach
  long long missingFrames = 0;    // frames a cut-short input's header announces but lacks
  long long clippedSamples = 0;   // integer outputs: samples cut off at full scale
  double unclippedPeak = 0.0;     // the largest of them as it would have been
  std::vector<std::string> lostMetadata; // what the input holds and the output's format cannot
};

// A fresh instance holding the settings exactly as a render delivers them, never initialised
// or processed: what --save-state saves and what the warnings about the settings look at.
std::unique_ptr<Corvale> PreparedInstance(const RenderSettings& settings);

// Renders `input` into `output`, which is replaced only when the whole render succeeded; the
// input is only read. Either may be "-", standard input or output; a pipe, a character device
// or standard output gets a WAV streamed as it is made. Throws CliError naming the file at fault.
RenderResult RenderFile(const std::string& input, const std::string& output, const RenderSettings& settings,
                        ProgressBar* progress);

// A mono signal held in memory, rendered along the same host path as a file: the outputs (the
// exact doubles with `float64`, else the host's single-precision buffers) and the latency the
// plug-in reported after its first block. For measurements of the plug-in itself.
struct RenderedSignal
{
  std::vector<double> samples;
  int latency = 0;
};
RenderedSignal RenderSignal(const std::vector<float>& input, int sampleRate, const RenderSettings& settings);

// The duration of an audio file, or 0 when it cannot be read (the render will say why).
double ProbeSeconds(const std::string& path);

// A level in decibels with one decimal, "-inf" for silence.
std::string Decibels(double linear);

// The line a finished render reports: "wrote OUT: 12.500 s (600000 frames at 48000 Hz), WAV
// 24-bit PCM, peak -3.1 dBFS, latency 64 frames compensated".
std::string DescribeRender(const std::string& output, const RenderResult& result, bool compensated);

} // namespace cli

// Renders one audio file through one plug-in instance, playing the host: settings before the
// initial reset, then fixed-size blocks with the automation delivered between them.
#pragma once

#include "Automation.h"
#include "ParamOptions.h"

#include <string>
#include <vector>

namespace cli {

class ProgressBar;

struct RenderSettings
{
  std::vector<ParamSetting> params; // delivered before the reset, so nothing glides in
  std::vector<AutomationEvent> automation; // sorted by block
  int blockSize = 512;
  bool float64 = false;           // 64-bit float WAV of the plug-in's exact outputs
  bool compensateLatency = false; // output lines up with the input, same length
};

struct RenderResult
{
  int latency = 0;               // as reported after the last block
  long long frames = 0;
  long long blocks = 0;
  long long unappliedChanges = 0; // automation for blocks the file does not reach
};

// Renders `input` into `output`, which is replaced only when the whole render succeeded; the
// input is only read. Throws CliError naming the file at fault.
RenderResult RenderFile(const std::string& input, const std::string& output, const RenderSettings& settings,
                        ProgressBar* progress);

// The duration of an audio file, or 0 when it cannot be read (the render will say why).
double ProbeSeconds(const std::string& path);

} // namespace cli

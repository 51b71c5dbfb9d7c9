/*
 * Runs a plug-in for a given number of blocks from a seeded Workload. Each block sets every
 * control or parameter to a new value, runs with that block's frame count, and records the latency
 * read afterwards. Between blocks the plug-in's earlier state is restored and saved again. The
 * distinct latencies, the restore count and, for CLAP, the restart requests come back in RunSeen.
 */
#include "Drives.h"

#include <stdexcept>

namespace rtstage {

RunSeen DriveLv2(lv2host::Lv2Plugin& plugin, unsigned seed, long blocks)
{
  Buffers buffers(plugin.AudioInputs(), plugin.AudioOutputs());
  Workload workload(seed);
  RunSeen seen;
  std::map<std::string, std::string> saved = plugin.SaveState();
  for (long block = 0; block < blocks; ++block)
  {
    for (const lv2host::ControlPort& port : plugin.ControlInputs())
      plugin.SetControl(port.symbol, static_cast<float>(workload.Value(port.minimum, port.maximum)));
    // Blocks 36, 73, 110 and so on restore the state saved 37 blocks before; the first restore
    // uses the state saved before block 0.
    if (block % kRestoreEvery == kRestoreEvery - 1)
    {
      plugin.RestoreState(saved);
      saved = plugin.SaveState();
      ++seen.restores;
    }
    plugin.Run(buffers.Inputs(), buffers.Outputs(), workload.Frames(block));
    seen.latencies.insert(plugin.Latency());
  }
  return seen;
}

RunSeen DriveClap(claphost::ClapPlugin& plugin, unsigned seed, long blocks)
{
  const std::vector<claphost::ParamInfo> params = plugin.Params();
  Buffers buffers(plugin.AudioChannels(true), plugin.AudioChannels(false));
  Workload workload(seed);
  RunSeen seen;
  std::vector<uint8_t> saved = plugin.SaveState();
  for (long block = 0; block < blocks; ++block)
  {
    claphost::ParamValues changes;
    for (const claphost::ParamInfo& param : params)
      changes.emplace_back(param.id, workload.Value(param.minimum, param.maximum));
    if (block % kRestoreEvery == kRestoreEvery - 1)
    {
      if (!plugin.LoadState(saved))
        throw std::runtime_error("the plug-in refused a state it saved");
      saved = plugin.SaveState();
      ++seen.restores;
    }
    // Frames lie between 0 and kMaxBlock, so the unsigned cast loses nothing.
    plugin.Process(buffers.Inputs(), buffers.Outputs(), static_cast<uint32_t>(workload.Frames(block)), changes);
    plugin.HandleRequests();
    seen.latencies.insert(static_cast<int>(plugin.Latency()));
  }
  seen.restartRequests = plugin.RestartRequestCount();
  return seen;
}

} // namespace rtstage

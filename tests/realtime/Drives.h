// The runs of the real-time stage through our LV2 and CLAP hosts, for Corvale and for the
// planted-fault fixture alike: the Workload's blocks and values, states saved earlier restored
// between blocks (where each format allows a restore), and what the run saw.
#pragma once

#include "ClapPlugin.h"
#include "Lv2Plugin.h"
#include "Workload.h"

#include <set>

namespace rtstage {

struct RunSeen
{
  std::set<int> latencies; // as the host read them after each block
  long restores = 0;
  int restartRequests = 0; // CLAP only
};

// LV2: every control input (the host bypass among them) set before each run. A state restore
// belongs to the instantiation class, never beside `run`, so it comes between blocks; the run
// after it applies what it restored.
RunSeen DriveLv2(lv2host::Lv2Plugin& plugin, unsigned seed, long blocks = kBlocks);

// CLAP: every parameter (the bypass among them) as an event of each block; latency changes
// restart the plug-in between blocks as a host's main loop does, and states are loaded there
// too. The plug-in must be active with a maximum block of kMaxBlock.
RunSeen DriveClap(claphost::ClapPlugin& plugin, unsigned seed, long blocks = kBlocks);

} // namespace rtstage

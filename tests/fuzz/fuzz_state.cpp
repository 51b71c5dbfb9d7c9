// Any bytes as a state chunk: restored through the binding's chunk operation into a fresh
// instance, described as `corvale state` describes a file, and saved again. A restore never
// crashes, and what it leaves is a fixed point: saved, restored into another fresh instance and
// saved again, the chunk comes out byte for byte the same.
#include "cli/StateChunk.h"
#include "plugin/Corvale.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const cli::StateBytes bytes(data, data + size);
  Corvale first{iplug::InstanceInfo{}};
  cli::RestoreState(first, bytes);
  const cli::StateBytes saved = cli::SaveState(first);
  Corvale second{iplug::InstanceInfo{}};
  cli::RestoreState(second, saved);
  if (cli::SaveState(second) != saved)
    std::abort();
  (void)cli::DescribeState(bytes);
  return 0;
}

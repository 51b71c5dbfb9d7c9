// Any bytes as an input file: whatever libsndfile makes of them (channel counts, rates,
// lengths, cut or lying headers), the render either refuses the file in a message or writes an
// output, and never crashes.
#include "cli/CliError.h"
#include "cli/RenderEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The renderer syncs every output it commits. On a disk that costs far more than the render
  // (seconds under load, where the fuzzer wants thousands of runs a minute), so the files live
  // in memory when the machine has a tmpfs for it.
  static const std::string dir = [] {
    char shm[] = "/dev/shm/corvale-fuzz-XXXXXX";
    if (const char* made = ::mkdtemp(shm))
      return std::string(made);
    char tmp[] = "/tmp/corvale-fuzz-XXXXXX";
    return std::string(::mkdtemp(tmp));
  }();
  const std::string input = dir + "/in", output = dir + "/out";
  FILE* file = std::fopen(input.c_str(), "wb");
  if (!file)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  cli::RenderSettings settings;
  settings.blockSize = 64;
  settings.compensateLatency = size % 2 == 1;
  try
  {
    cli::RenderFile(input, output, settings, nullptr);
  }
  catch (const cli::CliError&)
  {
  }
  return 0;
}

// Any bytes as an input file: whatever libsndfile makes of them (channel counts, rates,
// lengths, cut or lying headers), the render either refuses the file in a message or writes an
// output, and never crashes.
#include "cli/CliError.h"
#include "cli/RenderEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The renderer syncs every output it commits. On a disk that costs far more than the render
// (seconds under load, where the fuzzer wants thousands of runs a minute), so the files live
// in memory when the machine has a tmpfs for it. The folder goes when the run ends: left in
// /dev/shm, every run's would hold memory until the machine restarts.
struct ScratchFolder
{
  std::string path;

  ScratchFolder()
  {
    char shm[] = "/dev/shm/corvale-fuzz-XXXXXX";
    char tmp[] = "/tmp/corvale-fuzz-XXXXXX";
    const char* made = ::mkdtemp(shm);
    if (!made)
      made = ::mkdtemp(tmp);
    if (!made)
    {
      std::perror("corvale-fuzz: no scratch folder");
      std::abort();
    }
    path = made;
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const ScratchFolder scratch;
  const std::string input = scratch.path + "/in", output = scratch.path + "/out";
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

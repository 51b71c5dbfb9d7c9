// Any text as an automation file: it parses, or it is refused with a usage error; the events
// it gives, placed for a render, are sorted by block and carry finite values.
#include "cli/Automation.h"
#include "cli/CliError.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  try
  {
    const auto events = cli::ScheduleAutomation(
      cli::ParseAutomation(std::string(reinterpret_cast<const char*>(data), size), "fuzz"), 48000, 512);
    for (size_t i = 0; i < events.size(); ++i)
      if (!std::isfinite(events[i].value) || events[i].block < 0 || (i > 0 && events[i].block < events[i - 1].block))
        std::abort();
  }
  catch (const cli::UsageError&)
  {
  }
  return 0;
}

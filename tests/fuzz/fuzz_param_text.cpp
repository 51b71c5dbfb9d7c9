// Any text for every parameter's option: a value is finite and inside the parameter's range,
// or there is none.
#include "cli/ParamOptions.h"
#include "plugin/Corvale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const Corvale plugin{iplug::InstanceInfo{}};
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const cli::ParamOption& option : cli::ParamOptions())
  {
    for (const cli::ValueSource source : {cli::ValueSource::kCommandLine, cli::ValueSource::kAutomationFile})
    {
      const std::optional<double> value = cli::ParseParamValue(option, text, source);
      if (!value)
        continue;
      const iplug::IParam& param = *plugin.GetParam(option.index);
      if (!std::isfinite(*value) || *value < param.GetMin() || *value > param.GetMax())
        std::abort();
    }
  }
  return 0;
}

/*
 * Turns a case's settings, one list of parameter values, into the argument lists three programs
 * take: the tool's own options, and the LV2 and CLAP hosts' --set pairs keyed by port symbol or by
 * parameter index. It also reads single values and the state chunk out of DPF state streams. It
 * returns the program and plug-in paths fixed at build time. Once per process, it puts a folder of
 * links to the two LV2 bundles on LV2_PATH. It compares two renders sample for sample as float
 * bits.
 */
#include "HostTestSupport.h"

#include "DpfParameters.h"
#include "platform/StateHex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hosttest {

namespace {

// The tool's option for each parameter, in index order, and how it takes a value.
enum class CliKind { kValue, kSwitch, kFlag };
// One entry per parameter, indexed by parameter number, so the order must follow corvale's
// parameter order. A value option takes the next argument, a switch takes in or out, and a flag is
// spelled --name or --no-name.
struct CliOption
{
  const char* name;
  CliKind kind;
};
constexpr CliOption kCliOptions[corvale::kNumParams] = {
  {"gain", CliKind::kValue},  {"output", CliKind::kValue}, {"hpf", CliKind::kValue},
  {"lpf", CliKind::kValue},   {"filter", CliKind::kSwitch}, {"preamp", CliKind::kSwitch},
  {"mic", CliKind::kFlag},    {"phase", CliKind::kFlag},   {"oversampling", CliKind::kFlag},
};

// Shortest text that reads back as the same double.
std::string Number(double value)
{
  std::ostringstream out;
  // Seventeen significant digits let any double read back unchanged, while the default format
  // still writes 0.5 as 0.5.
  out.precision(17);
  out << value;
  return out.str();
}

// A value as the command line takes it: a stepped parameter's position by its text (a bare
// number there is in the control's unit, not a step), any other as its number.
std::string CliValue(const Setting& setting)
{
  // A value equal to one of the parameter's display values is written as that text. Any value
  // without an exact match falls back to its number.
  for (const corvale::ParamDisplayText& text : corvale::kParams[setting.param].displayTexts)
    if (text.value == setting.value)
      return text.text;
  return Number(setting.value);
}

} // namespace

std::string Hex(const std::string& bytes)
{
  std::string hex;
  for (unsigned char byte : bytes)
  {
    // Room for two lowercase hex digits plus the terminating NUL; for example, a byte of 10
    // becomes 0a.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

std::string StreamValue(const std::vector<uint8_t>& stream, const std::string& key)
{
  const std::string text(stream.begin(), stream.end());
  // The key is framed by NULs on both sides so it matches only a whole key, not the end or start
  // of a longer key or value.
  const std::string marker = std::string(1, '\0') + key + std::string(1, '\0');
  const size_t at = text.find(marker);
  if (at == std::string::npos)
    return "(missing)";
  const size_t begin = at + marker.size();
  // The value runs to the next NUL. If there is none, find returns npos and substr stops at the
  // end of the stream.
  return text.substr(begin, text.find('\0', begin) - begin);
}

corvale::StateChunkContents ClapChunk(const std::vector<uint8_t>& stream)
{
  // The chunk is stored as hex text under the chunk key, so it is looked up, turned back into
  // bytes, and then parsed.
  return corvale::ReadStateChunk(corvale::HexToBytes(StreamValue(stream, corvale::kChunkStateKey)));
}

Settings WorstCase()
{
  return {{corvale::kPreampBypass, 1}, {corvale::kMicPre, 1},       {corvale::kOversampling, 1},
          {corvale::kFilterBypass, 1}, {corvale::kHpf, 2 /* 70Hz */}, {corvale::kLpf, 2 /* 6kHz */}};
}

std::vector<std::string> CliOptions(const Settings& settings)
{
  std::vector<std::string> args;
  for (const Setting& setting : settings)
  {
    const CliOption& option = kCliOptions[setting.param];
    // Any nonzero value counts as on. For example, a flag set to 0 gives --no-<name>, and a switch
    // set to 1 gives --<name> in.
    switch (option.kind)
    {
      case CliKind::kFlag:
        args.push_back(std::string(setting.value != 0 ? "--" : "--no-") + option.name);
        break;
      case CliKind::kSwitch:
        args.insert(args.end(), {std::string("--") + option.name, setting.value != 0 ? "in" : "out"});
        break;
      case CliKind::kValue:
        args.insert(args.end(), {std::string("--") + option.name, CliValue(setting)});
        break;
    }
  }
  return args;
}

std::vector<std::string> Lv2Options(const Settings& settings)
{
  std::vector<std::string> args;
  for (const Setting& setting : settings)
    args.insert(args.end(), {"--set", std::string(corvale::kParams[setting.param].symbol) + "=" + Number(setting.value)});
  return args;
}

std::vector<std::string> ClapOptions(const Settings& settings)
{
  std::vector<std::string> args;
  for (const Setting& setting : settings)
    args.insert(args.end(), {"--set", std::to_string(static_cast<int>(setting.param)) + "=" + Number(setting.value)});
  return args;
}

PluginFiles Plugin(int channels)
{
  // Only a count of 1 chooses the mono plug-in; any other count gets the stereo one.
  if (channels == 1)
    return {"urn:veltmark:corvale-mono", "com.veltmark.corvale-mono", CORVALE_PLUGIN_DIR "/CorvaleMono.clap"};
  return {"urn:veltmark:corvale", "com.veltmark.corvale", CORVALE_PLUGIN_DIR "/Corvale.clap"};
}

std::string CorvaleTool()
{
  return CORVALE_BINARY;
}
std::string Lv2Host()
{
  return CORVALE_LV2HOST;
}
std::string ClapHost()
{
  return CORVALE_CLAPHOST;
}

void UseOurLv2Bundles()
{
  // The static local runs the lambda once per process, so later calls reuse the same folder.
  static const std::string folder = [] {
    char pattern[] = "/tmp/corvale-lv2-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array rather
    // than a string literal.
    const std::string dir = mkdtemp(pattern);
    for (const char* bundle : {"Corvale.lv2", "CorvaleMono.lv2"})
      fs::create_directory_symlink(fs::path(CORVALE_PLUGIN_DIR) / bundle, fs::path(dir) / bundle);
    // Overwrites any LV2_PATH already set, and programs started afterwards inherit it.
    setenv("LV2_PATH", dir.c_str(), 1);
    // Removed when the test program ends; the links only, never what they point at.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(getenv("LV2_PATH"), ignored);
    });
    return dir;
  }();
  (void)folder;
}

::testing::AssertionResult SameRender(const std::string& expectedPath, const std::string& actualPath)
{
  const clitest::Audio expected = clitest::ReadAudio(expectedPath);
  const clitest::Audio actual = clitest::ReadAudio(actualPath);
  // The format is checked first, so a render in another sample format fails with that reason
  // rather than at its first sample.
  if ((actual.info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT)
    return ::testing::AssertionFailure() << actualPath << " is not 32-bit float";
  if (expected.channels.size() != actual.channels.size())
    return ::testing::AssertionFailure() << expected.channels.size() << " channel(s) expected, " << actual.channels.size()
                                         << " rendered";
  for (size_t c = 0; c < expected.channels.size(); ++c)
  {
    const std::vector<double>& e = expected.channels[c];
    const std::vector<double>& a = actual.channels[c];
    if (e.size() != a.size())
      return ::testing::AssertionFailure() << "channel " << c << ": " << e.size() << " frames expected, " << a.size()
                                           << " rendered";
    for (size_t i = 0; i < e.size(); ++i)
    {
      const float x = static_cast<float>(e[i]), y = static_cast<float>(a[i]);
      // Each double is narrowed to float, then bits are compared instead of using ==, so -0 and +0
      // differ and NaNs with the same bit pattern match.
      if (std::memcmp(&x, &y, sizeof x) != 0)
        return ::testing::AssertionFailure() << "channel " << c << ", frame " << i << ": " << x << " expected, " << y
                                             << " rendered";
    }
  }
  return ::testing::AssertionSuccess();
}

} // namespace hosttest

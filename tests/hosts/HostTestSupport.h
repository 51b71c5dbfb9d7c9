// What the host tests share: the settings of a case as one list of parameter values, spelled
// as each program takes them (the tool's options, LV2 port symbols, CLAP parameter ids), the
// paths of the programs and bundles under test, and an exact comparison of two renders.
#pragma once

#include "CliHarness.h"
#include "plugin/Parameters.h"
#include "plugin/StateChunk.h"

#include <cstdint>

#include <string>
#include <vector>

namespace hosttest {

struct Setting
{
  corvale::EParams param;
  double value; // the parameter's plain value; exactly representable in single precision
};
using Settings = std::vector<Setting>;

// The worst case for the processing: amplifier in with the mic voicing and oversampling, the
// filter section in with both filters on (latency 81).
Settings WorstCase();

std::vector<std::string> CliOptions(const Settings& settings);
std::vector<std::string> Lv2Options(const Settings& settings);
std::vector<std::string> ClapOptions(const Settings& settings);

// The stereo or mono plug-in's identifiers and files.
struct PluginFiles
{
  const char* lv2Uri;
  const char* clapId;
  std::string clapFile;
};
PluginFiles Plugin(int channels);

std::string CorvaleTool();
std::string Lv2Host();
std::string ClapHost();

// A folder of links to our two LV2 bundles only, made once per test program and put on
// LV2_PATH for every program the tests start: the build folder also holds the other formats,
// which lilv would try to read as bundles.
void UseOurLv2Bundles();

std::string Hex(const std::string& bytes);
// The value stored under `key` in a DPF state stream (NUL-separated keys and values), or
// "(missing)".
std::string StreamValue(const std::vector<uint8_t>& stream, const std::string& key);
// The state chunk a CLAP state stream of our plug-ins carries, as the instance reads it.
corvale::StateChunkContents ClapChunk(const std::vector<uint8_t>& stream);

// Every sample identical, as float bits; names the first difference.
::testing::AssertionResult SameRender(const std::string& expectedPath, const std::string& actualPath);

} // namespace hosttest

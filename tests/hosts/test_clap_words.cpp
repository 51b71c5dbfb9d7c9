// What a CLAP host shows, read through our CLAP host program as any host reads it: the version
// in the descriptor, the words of the switches and of the host's bypass, and Output's number to
// one decimal with its unit (DPF alone shows 0/1 and "0.000000"), and the factory presets listed by the preset
// discovery factory and loaded by name.

#include "HostTestSupport.h"
#include "plugin/Identity.h"
#include "plugin/Presets.h"

#include <cstdio>
#include <regex>
#include <sstream>

using namespace hosttest;

namespace {

struct ShownText
{
  const char* param;
  double value;
  const char* text;
};

// What the editor shows for these values, and so what a host must show.
const ShownText kShown[] = {
  {"Filter Bypass", 0, "Out"},
  {"Filter Bypass", 1, "In"},
  {"Preamp Bypass", 0, "Out"},
  {"Preamp Bypass", 1, "In"},
  {"Mic Pre", 0, "Off"},
  {"Mic Pre", 1, "On"},
  {"Phase", 0, "Off"},
  {"Phase", 1, "On"},
  {"Oversampling", 0, "Oversampling Off"},
  {"Oversampling", 1, "Oversampling On"},
  {"Bypass", 0, "Off"},
  {"Bypass", 1, "On"},
  {"Output", -24, "-24.0 dB"},
  {"Output", -3.5, "-3.5 dB"},
  {"Output", 0, "0.0 dB"},
  {"Output", 0.26, "0.3 dB"},
  {"Output", 24, "24.0 dB"},
  {"Gain", 8, "20dB"},
  {"Highpass Filter", 0, "OFF"},
  {"Lowpass Filter", 4, "2kHz"},
};

class ClapWords : public ::testing::TestWithParam<int>
{
protected:
  std::string Host(const std::vector<std::string>& args)
  {
    std::vector<std::string> all = args;
    all.insert(all.begin() + 1, Plugin(GetParam()).clapFile);
    const clitest::RunResult result = clitest::Run(ClapHost(), all, ".");
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
};

TEST_P(ClapWords, DescriptorCarriesTheVersion)
{
  const std::string out = Host({"texts"});
  EXPECT_EQ(out.rfind("version \"" + std::string(corvale::kVersionText) + "\"\n", 0), 0u) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("^version \"[0-9]+\\.[0-9]+\\.[0-9]+\"\n"))) << out;
}

TEST_P(ClapWords, SwitchesShowWordsAndOutputOneDecimalInDecibels)
{
  const std::string out = Host({"texts"});
  for (const ShownText& shown : kShown)
  {
    char line[160];
    std::snprintf(line, sizeof line, "\"%s\" %.9g: \"%s\"\n", shown.param, shown.value, shown.text);
    EXPECT_NE(out.find(line), std::string::npos) << "no line " << line << "in\n" << out;
  }
  // Nothing a host reads is a bare switch value or DPF's six-decimal number.
  EXPECT_EQ(out.find(".000000"), std::string::npos) << out;
  EXPECT_FALSE(std::regex_search(out, std::regex("\"(Filter Bypass|Preamp Bypass|Mic Pre|Phase|Bypass)\" [01]: \"[01]\"")))
    << out;
}

TEST_P(ClapWords, EveryFactoryPresetIsListedAndLoadsByName)
{
  std::string listed;
  for (const corvale::Preset& preset : corvale::kPresets)
    listed += "listed \"" + std::string(preset.name) + "\" key \"" + preset.name + "\"\n";
  EXPECT_EQ(Host({"presets"}), listed) << "what the preset discovery factory lists, in order";

  std::vector<std::string> args = {"presets"};
  for (const corvale::Preset& preset : corvale::kPresets)
    args.push_back(preset.name);
  const std::string out = Host(args);
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    SCOPED_TRACE(preset.name);
    std::smatch line;
    ASSERT_TRUE(std::regex_search(out, line, std::regex("preset \"" + std::string(preset.name) + "\":([^\n]*)"))) << out;
    std::istringstream values(line[1].str());
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      std::string item;
      ASSERT_TRUE(values >> item);
      EXPECT_EQ(item, std::to_string(i) + "=" + [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(preset.values[i])));
        return std::string(text);
      }()) << "parameter " << i;
    }
  }
}

TEST_P(ClapWords, AnUnknownPresetIsRefused)
{
  const clitest::RunResult result = clitest::Run(ClapHost(), {"presets", Plugin(GetParam()).clapFile, "No Such Preset"}, ".");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find("did not load"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapWords, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });

} // namespace

// The entry points' fixed answers, the module's count of live objects, the version resource
// a host reads from the file, and unloading.
#include "ModuleHost.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace moduletest {
namespace {

TEST(EntryPoints, AnswerTheirFixedValues)
{
  AAXModule module(ModulePath());
  ASSERT_TRUE(module.IsOpen());

  uint64_t version = 0;
  EXPECT_EQ(module.GetSDKVersion(&version), AAX_SUCCESS);
  // The module answers this fixed value, whatever the host.
  EXPECT_EQ(version, 0x00000204013449EAull);

  // Out values are cleared, whatever the host left in them.
  RecordingACFHost host;
  // Both out pointers start non-null, pointing at a local, so the test can see the module
  // overwrite them with null.
  int marker = 0;
  void* factory = &marker;
  const AAX_CID anyID{};
  // Even an all-zero pair of ids gets -20009, with no factory.
  EXPECT_EQ(module.GetClassFactory(&host, &anyID, &anyID, &factory), -20009);
  EXPECT_EQ(factory, nullptr);
  void* component = &marker;
  EXPECT_EQ(module.RegisterComponent(&host, 0, &component), AAX_SUCCESS);
  EXPECT_EQ(component, nullptr);

  // No objects are alive before any factory has been used, so the module may unload.
  EXPECT_EQ(module.CanUnloadNow(&host), 0);
  EXPECT_EQ(module.Close(), 0);
}

TEST(EntryPoints, StartupKeepsTheFirstHostsServicesUntilReleased)
{
  AAXModule module(ModulePath());
  ASSERT_TRUE(module.IsOpen());
  RecordingACFHost first;
  RecordingACFHost second;
  // Both hosts make the name step fail, so each registration reports three assertions to whichever
  // services the module holds.
  first.context.fault = second.context.fault = {Fault::kResult, "AddName", -20001, ""};
  AAX_IPluginDefinition* definition = nullptr;

  ASSERT_EQ(module.Startup(&first), AAX_SUCCESS);
  // A second startup succeeds but keeps the first host's services.
  ASSERT_EQ(module.Startup(&second), AAX_SUCCESS); // one exists already: kept
  module.RegisterPlugin(&second, &definition);
  // The reports go to the first host even though the registration was made through the second.
  EXPECT_EQ(first.services.assertions.size(), 3u);
  EXPECT_TRUE(second.services.assertions.empty());

  // A startup without host object releases them.
  ASSERT_EQ(module.Startup(nullptr), AAX_SUCCESS);
  module.RegisterPlugin(&second, &definition);
  // After the release, the first host gets no new reports.
  EXPECT_EQ(first.services.assertions.size(), 3u);

  ASSERT_EQ(module.Startup(&second), AAX_SUCCESS);
  module.RegisterPlugin(&second, &definition);
  // A startup after the release takes the new host's services.
  EXPECT_EQ(second.services.assertions.size(), 3u);
  ASSERT_EQ(module.Shutdown(&second), AAX_SUCCESS);
  module.RegisterPlugin(&second, &definition);
  // After shutdown, a failing registration reports nothing more.
  EXPECT_EQ(second.services.assertions.size(), 3u) << "shutdown let go of the services";
}

class LiveObjects : public ModuleHost
{
};

TEST_F(LiveObjects, AreCountedUntilTheHostReleasesThem)
{
  // Each object made through a factory raises the count by one and destroying it lowers it by one,
  // whatever the order of release.
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 0);
  std::unique_ptr<AAX_IEffectParameters> effect(Factory0()());
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 1);
  std::unique_ptr<AAX_IEffectGUI> view(Factory1()());
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 2);
  view.reset();
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 1);
  effect.reset();
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 0);
}

// The version resource, read from the file as a host reads it, without loading the module.
std::map<std::string, std::string> ReadVersionResource()
{
  // The dump goes to gtest's temporary directory and is deleted once it has been read.
  const std::string dump = ::testing::TempDir() + "corvale_version_resource.txt";
  // objcopy copies the raw bytes of the named section into the dump file; the command must succeed
  // with exit status 0.
  const std::string command =
    "objcopy -O binary --only-section=.corvale_version '" + ModulePath() + "' '" + dump + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dump, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(dump.c_str());
  EXPECT_FALSE(text.empty()) << "no .corvale_version section";
  // The section's text ends with a null byte.
  EXPECT_EQ(text.back(), '\0');

  std::map<std::string, std::string> values;
  // Parses only up to the first null byte, one "key=value" line at a time.
  std::istringstream lines(text.substr(0, text.find('\0')));
  std::string line;
  while (std::getline(lines, line))
  {
    // Splits at the first '=', so a value may itself contain '='.
    const size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << line;
    // A repeated key is reported, and the later value would replace the earlier one.
    EXPECT_EQ(values.count(line.substr(0, eq)), 0u) << "repeated " << line;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

TEST(VersionResource, HoldsTheFixedValuesAndStrings)
{
  std::map<std::string, std::string> values = ReadVersionResource();
  // The trademark text is only required to be non-empty, then removed so the exact comparison
  // below leaves it out.
  EXPECT_FALSE(values["LegalTrademarks"].empty());
  values.erase("LegalTrademarks");
  const std::map<std::string, std::string> expected = {
    {"FixedFileVersion", "2.0.0.0"},
    {"FixedProductVersion", "2.0.0.0"},
    {"FileType", "0x00000001"},    // an application
    {"FileOS", "0x00040004"},      // 32-bit Windows on NT
    {"StringBlock", "040004e4"},
    {"Translation", "0x0400,0x04E4"},
    {"FileVersion", "2.0.0"},
    {"ProductVersion", "2.0.0"},
    {"FileDescription", "Corvale"},
    {"InternalName", "Corvale"},
    {"ProductName", "Corvale"},
    {"CompanyName", "Veltmark"},
  };
  // Map equality also rejects any extra key in the section.
  EXPECT_EQ(values, expected);
}

TEST(Unloading, RepeatedLoadStartRegisterShutdownLeavesNothingBehind)
{
  // Under the leak checker a module that keeps anything past shutdown and dlclose fails here.
  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE(round);
    AAXModule module(ModulePath());
    ASSERT_TRUE(module.IsOpen());
    RecordingACFHost host;
    ASSERT_EQ(module.Startup(&host), AAX_SUCCESS);
    AAX_IPluginDefinition* definition = nullptr;
    ASSERT_EQ(module.RegisterPlugin(&host, &definition), AAX_SUCCESS);
    // Registration alone leaves no live objects, so the module may unload right away.
    ASSERT_EQ(module.CanUnloadNow(&host), 0);
    ASSERT_EQ(module.Shutdown(&host), AAX_SUCCESS);
    // Close answers 0 in every round.
    EXPECT_EQ(module.Close(), 0);
  }
}

} // namespace
} // namespace moduletest

// The VST3 modules as a host first meets them: loaded, entered, and their factory listing the
// processor and controller classes under our vendor and stable class identifiers.
#include "travesty/factory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

struct Vst3Case
{
  const char* module; // under the build's bin folder
  const char* name;
  const char* uniqueID;
};

const Vst3Case kVst3Cases[] = {
  {"Corvale.vst3/Contents/x86_64-linux/Corvale.so", "Corvale", "CVL2"},
  {"CorvaleMono.vst3/Contents/x86_64-linux/CorvaleMono.so", "Corvale Mono", "CVL1"},
};

void PrintTo(const Vst3Case& vc, std::ostream* os)
{
  *os << vc.module;
}

class Vst3Factory : public ::testing::TestWithParam<Vst3Case>
{
};

// The class identifier holds the plug-in's four-character code as a native 32-bit word.
uint32_t FourCharWord(const char* code)
{
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

TEST_P(Vst3Factory, ListsProcessorAndControllerClasses)
{
  const Vst3Case& vc = GetParam();
  const std::string path = std::string(CORVALE_DPF_BIN_DIR) + "/" + vc.module;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();

  using Entry = bool (*)(void*);
  using Exit = bool (*)();
  using GetFactory = v3_plugin_factory** (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "ModuleEntry"));
  const auto exit = reinterpret_cast<Exit>(dlsym(module, "ModuleExit"));
  const auto getFactory = reinterpret_cast<GetFactory>(dlsym(module, "GetPluginFactory"));
  ASSERT_TRUE(entry && exit && getFactory) << "a Linux VST3 module exports ModuleEntry, ModuleExit, GetPluginFactory";
  ASSERT_TRUE(entry(module));

  v3_plugin_factory** factory = getFactory();
  ASSERT_NE(factory, nullptr);
  v3_factory_info info{};
  ASSERT_EQ(v3_cpp_obj(factory)->get_factory_info(factory, &info), V3_OK);
  EXPECT_STREQ(info.vendor, "Velt Mark");

  const int32_t classes = v3_cpp_obj(factory)->num_classes(factory);
  ASSERT_EQ(classes, 2);
  const char* categories[] = {"Audio Module Class", "Component Controller Class"};
  for (int32_t i = 0; i < classes; ++i)
  {
    v3_class_info cls{};
    ASSERT_EQ(v3_cpp_obj(factory)->get_class_info(factory, i, &cls), V3_OK);
    EXPECT_STREQ(cls.name, vc.name);
    EXPECT_STREQ(cls.category, categories[i]);
    uint32_t word;
    std::memcpy(&word, cls.class_id + 8, sizeof word);
    EXPECT_EQ(word, FourCharWord(vc.uniqueID));
  }
  v3_cpp_obj_unref(factory);
  EXPECT_TRUE(exit());
  // The module stays loaded, as hosts keep them: DPF's module keeps a few blocks from its
  // static set-up that only unloading would orphan.
}

INSTANTIATE_TEST_SUITE_P(Modules, Vst3Factory, ::testing::ValuesIn(kVst3Cases),
                         [](const ::testing::TestParamInfo<Vst3Case>& info) {
                           return std::string(info.param.uniqueID);
                         });

} // namespace

// The VST3 modules as a host first meets them: loaded, entered, their factory listing the
// processor and controller classes under our vendor and stable class identifiers, and the
// controller listing the parameters a host shows and automates.
#include "plugin/HostWords.h"
#include "travesty/edit_controller.h"
#include "travesty/factory.h"

#include "hosts/dpf/DpfParameters.h"
#include "plugin/Identity.h"
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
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

// VST3 titles are UTF-16; ours are ASCII.
std::string Narrow(const int16_t* text)
{
  std::string out;
  for (; *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

// Loads and enters a module and hands out its factory. The module stays loaded, as hosts keep
// them: DPF's module keeps a few blocks from its static set-up that only unloading would orphan.
v3_plugin_factory** EnterModule(const Vst3Case& vc)
{
  const std::string path = std::string(CORVALE_DPF_BIN_DIR) + "/" + vc.module;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
  {
    ADD_FAILURE() << dlerror();
    return nullptr;
  }
  using Entry = bool (*)(void*);
  using GetFactory = v3_plugin_factory** (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "ModuleEntry"));
  const auto getFactory = reinterpret_cast<GetFactory>(dlsym(module, "GetPluginFactory"));
  EXPECT_TRUE(entry && getFactory && dlsym(module, "ModuleExit"))
    << "a Linux VST3 module exports ModuleEntry, ModuleExit, GetPluginFactory";
  if (!entry || !getFactory || !entry(module))
    return nullptr;
  return getFactory();
}

TEST_P(Vst3Factory, ListsProcessorAndControllerClasses)
{
  const Vst3Case& vc = GetParam();
  v3_plugin_factory** factory = EnterModule(vc);
  ASSERT_NE(factory, nullptr);
  v3_factory_info info{};
  ASSERT_EQ(v3_cpp_obj(factory)->get_factory_info(factory, &info), V3_OK);
  EXPECT_STREQ(info.vendor, "Velt Mark");

  // Each class carries the plug-in's version, CMake's project version.
  v3_plugin_factory_2** factory2 = nullptr;
  ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid, &factory2), V3_OK);
  for (int32_t i = 0; i < 2; ++i)
  {
    v3_class_info_2 info2{};
    ASSERT_EQ(v3_cpp_obj(factory2)->get_class_info_2(factory2, i, &info2), V3_OK);
    EXPECT_STREQ(info2.version, CORVALE_VERSION_TEXT);
  }
  v3_cpp_obj_unref(factory2);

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
}

// The controller, as a host's automation lanes see it: the nine parameters in their order with
// their names, units, step counts and defaults, then the bypass; the enumerated ones showing
// the plug-in's own display texts.
TEST_P(Vst3Factory, ControllerListsTheParameters)
{
  v3_plugin_factory** factory = EnterModule(GetParam());
  ASSERT_NE(factory, nullptr);
  v3_class_info cls{};
  ASSERT_EQ(v3_cpp_obj(factory)->get_class_info(factory, 1, &cls), V3_OK);
  void* instance = nullptr;
  ASSERT_EQ(v3_cpp_obj(factory)->create_instance(factory, cls.class_id, v3_edit_controller_iid, &instance), V3_OK);
  auto** controller = static_cast<v3_edit_controller**>(instance);
  ASSERT_NE(controller, nullptr);
  auto* cpp = reinterpret_cast<v3_edit_controller_cpp*>(*controller);
  ASSERT_EQ(cpp->base.initialize(controller, nullptr), V3_OK);

  const auto plug = std::make_unique<Corvale>(iplug::InstanceInfo{});
  // DPF lists its own parameters first (block size, rate, latency, program), hidden from
  // automation or marked as the program change; ours follow in their order.
  const int32_t count = cpp->ctrl.get_parameter_count(controller);
  ASSERT_GE(count, corvale::kDpfParamCount);
  const int32_t first = count - corvale::kDpfParamCount;
  for (int32_t j = 0; j < first; ++j)
  {
    v3_param_info own{};
    ASSERT_EQ(cpp->ctrl.get_parameter_info(controller, j, &own), V3_OK);
    EXPECT_NE(own.flags & (V3_PARAM_IS_HIDDEN | V3_PARAM_PROGRAM_CHANGE), 0) << Narrow(own.title);
  }
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    SCOPED_TRACE(i);
    const iplug::IParam& param = *plug->GetParam(i);
    v3_param_info pi{};
    ASSERT_EQ(cpp->ctrl.get_parameter_info(controller, first + i, &pi), V3_OK);
    EXPECT_EQ(Narrow(pi.title), param.GetName());
    EXPECT_EQ(Narrow(pi.units), param.GetLabel());
    const bool stepped = param.Type() == iplug::IParam::kTypeInt;
    EXPECT_EQ(pi.step_count, stepped ? static_cast<int32_t>(param.GetMax() - param.GetMin()) : 0);
    EXPECT_NEAR(pi.default_normalised_value, param.ToNormalized(param.GetDefault()), 1e-6);

    // Every word of a stepped parameter (the editor's texts, a switch's "In"/"Out" or
    // "On"/"Off") is what the host shows at its value.
    for (const corvale::HostWord& text : corvale::HostWordsFor(i).words)
    {
      v3_str_128 shown{};
      const double normalised = cpp->ctrl.plain_parameter_to_normalised(controller, pi.param_id, text.value);
      ASSERT_EQ(cpp->ctrl.get_parameter_string_for_value(controller, pi.param_id, normalised, shown), V3_OK);
      EXPECT_EQ(Narrow(shown), text.text);
    }
  }
  v3_param_info bypass{};
  ASSERT_EQ(cpp->ctrl.get_parameter_info(controller, first + corvale::kHostBypassIndex, &bypass), V3_OK);
  EXPECT_NE(bypass.flags & V3_PARAM_IS_BYPASS, 0);

  EXPECT_EQ(cpp->base.terminate(controller), V3_OK);
  v3_cpp_obj_unref(controller);
  v3_cpp_obj_unref(factory);
}

INSTANTIATE_TEST_SUITE_P(Modules, Vst3Factory, ::testing::ValuesIn(kVst3Cases),
                         [](const ::testing::TestParamInfo<Vst3Case>& info) {
                           return std::string(info.param.uniqueID);
                         });

} // namespace

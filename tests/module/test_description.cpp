// Registration through ACFRegisterPlugin into recording description objects: every value and
// order the host learns, and what the module does when the host's objects fail.
#include "AAXModule.h"
#include "RecordingDescription.h"
#include "platform/aax/AAX_IEffectDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace moduletest {
namespace {

constexpr int32_t Code(const char (&c)[5])
{
  // Packs four characters big-endian, the first in the top byte; e.g. "ABCD" gives 0x41424344. The
  // array bound of 5 counts the terminating null, so only four-character literals compile.
  return static_cast<int32_t>((static_cast<uint32_t>(c[0]) << 24) | (static_cast<uint32_t>(c[1]) << 16) |
                              (static_cast<uint32_t>(c[2]) << 8) | static_cast<uint32_t>(c[3]));
}

// A started module and a host to register it with.
class Registration : public ::testing::Test
{
protected:
  // The module must load and start with this host, so that its assertion and trace reports reach
  // host.services. A failing ASSERT here ends the test before its body runs.
  void SetUp() override
  {
    ASSERT_TRUE(module.IsOpen());
    ASSERT_EQ(module.Startup(&host), AAX_SUCCESS);
  }
  void TearDown() override
  {
    // Runs after every test, so the module lets go of the host's services before the host is
    // destroyed.
    EXPECT_EQ(module.Shutdown(&host), AAX_SUCCESS);
  }
  AAX_Result Register()
  {
    // Seeds the out parameter with a non-null value that is never a valid definition, so tests
    // expecting null or Definition() prove the module wrote it.
    definition = reinterpret_cast<AAX_IPluginDefinition*>(&host); // must be overwritten
    return module.RegisterPlugin(&host, &definition);
  }

  AAXModule module{ModulePath()};
  RecordingACFHost host;
  AAX_IPluginDefinition* definition = nullptr;
};

TEST_F(Registration, DescribesOneEffectWithItsIdentityInTheFrameworksOrder)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  ASSERT_EQ(host.collections.size(), 1u);
  RecordingCollection& collection = *host.Last();
  // The definition the module returned is the collection's own address, as answered by
  // GetPluginDefinition.
  EXPECT_EQ(definition, collection.Definition());

  ASSERT_EQ(collection.effects.size(), 1u);
  EXPECT_EQ(collection.effects[0].first, "com.Veltmark.aax.Corvale");
  const RecordingEffect& effect = *collection.effects[0].second;
  EXPECT_EQ(effect.names, std::vector<std::string>{"Corvale"});
  EXPECT_EQ(effect.categories, std::vector<uint32_t>{64});
  EXPECT_EQ(collection.packageNames, std::vector<std::string>{"Corvale"});
  EXPECT_EQ(collection.manufacturerNames, std::vector<std::string>{"Velt Mark"});
  // The same value appears in the log below as "SetPackageVersion 131072", because the context
  // logs it in decimal.
  EXPECT_EQ(collection.packageVersions, std::vector<uint32_t>{0x00020000});
  EXPECT_EQ(effect.components.size(), 2u);
  ASSERT_EQ(effect.procs.size(), 2u);
  // The parameters factory is declared before the GUI factory; the outline below expects them as
  // "AddProcPtr 0" then "AddProcPtr 1".
  EXPECT_EQ(effect.procs[0].first, kAAX_ProcPtrID_Create_EffectParameters);
  EXPECT_EQ(effect.procs[1].first, kAAX_ProcPtrID_Create_EffectGUI);
  EXPECT_NE(effect.procs[0].second, nullptr);
  EXPECT_NE(effect.procs[1].second, nullptr);
  // Two distinct factories, not one pointer registered twice.
  EXPECT_NE(effect.procs[0].second, effect.procs[1].second);

  // The calls on the collection and the effect, components left out.
  std::vector<std::string> outline;
  // rfind(prefix, 0) == 0 is a prefix test. Calls made on components are dropped by name; any
  // component call not listed, such as AddMeters or AddSideChainIn, would stay in the outline and
  // break the comparison.
  for (const std::string& call : host.context.log)
    if (call.rfind("Add", 0) == 0 || call.rfind("Set", 0) == 0 || call.rfind("New", 0) == 0)
      if (call.rfind("AddProperty", 0) != 0 && call.rfind("AddPrivateData", 0) != 0 &&
          call.rfind("AddMIDINode", 0) != 0 && call.rfind("AddAudio", 0) != 0 && call.rfind("AddClock", 0) != 0 &&
          call.rfind("AddDataInPort", 0) != 0 && call != "NewPropertyMap" && call != "AddProcessProc_Native")
        outline.push_back(call);
  // The whole order the module follows: name, package name and category, then both components,
  // then both factories, then adding the effect, and the manufacturer and version last.
  const std::vector<std::string> expected = {
    "NewDescriptor",          "AddName Corvale",   "AddPackageName Corvale",
    "AddCategory 64",         "NewComponentDescriptor", "AddComponent",
    "NewComponentDescriptor", "AddComponent",      "AddProcPtr 0",
    "AddProcPtr 1",           "AddEffect com.Veltmark.aax.Corvale", "SetManufacturerName Velt Mark",
    "SetPackageVersion 131072",
  };
  EXPECT_EQ(outline, expected);
  // A registration that succeeds reports nothing to the host services.
  EXPECT_TRUE(host.services.assertions.empty());
  EXPECT_TRUE(host.services.traces.empty());
}

struct LayoutCase
{
  // Position of the component within the effect's component list: 0 and 1, named "Mono" and
  // "Stereo" below.
  int layout;
  int32_t stemFormat;
  int32_t nativeID;
  int32_t offlineID;
};

class ComponentOfLayout : public Registration, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(ComponentOfLayout, DeclaresTheContextFieldsInOrder)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  // at() throws when the effect or component is missing, which fails this test instead of reading
  // out of range.
  const RecordingComponent& component = *host.Last()->effects.at(0).second->components.at(
    static_cast<size_t>(GetParam().layout));

  // index, kind, node kind, node name, mask, private size, packet size, port type
  struct Expected
  {
    int32_t index;
    const char* kind;
    int32_t nodeType;
    const char* name;
    uint32_t mask;
    int32_t size;
    int32_t packetSize;
    int32_t portType;
  };
  // The declaration order: the private data at 6, 4 and 5 come before the MIDI node at 7, so the
  // records are compared in sequence and not sorted by index.
  std::vector<Expected> expected = {
    {6, "private data", -1, "", 0, 4, 0, -1},
    {4, "private data", -1, "", 0, 4, 0, -1},
    {5, "private data", -1, "", 0, 4, 0, -1},
    {7, "midi node", AAX_eMIDINodeType_Transport, "Transport", 0xFFFF, 0, 0, -1},
  };
  // Adds the fifteen private-data fields 8 through 22, each of size 4.
  for (int32_t i = 8; i <= 22; ++i)
    expected.push_back({i, "private data", -1, "", 0, 4, 0, -1});
  const std::vector<Expected> rest = {
    {0, "audio in", -1, "", 0, 0, 0, -1},
    {1, "audio out", -1, "", 0, 0, 0, -1},
    {2, "buffer length", -1, "", 0, 0, 0, -1},
    {3, "clock", -1, "", 0, 0, 0, -1},
    {24, "private data", -1, "", 0, 4, 0, -1},
    {23, "private data", -1, "", 0, 8, 0, -1},
    {25, "data in port", -1, "", 0, 0, 8, 1},
  };
  // 4 + 15 + 7 gives the 26 declarations, covering indices 0 through 25.
  expected.insert(expected.end(), rest.begin(), rest.end());

  ASSERT_EQ(component.fields.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    SCOPED_TRACE("declaration " + std::to_string(i));
    const RecordedField& field = component.fields[i];
    EXPECT_EQ(field.index, expected[i].index);
    EXPECT_EQ(field.kind, expected[i].kind);
    EXPECT_EQ(field.nodeType, expected[i].nodeType);
    EXPECT_EQ(field.name, expected[i].name);
    EXPECT_EQ(field.mask, expected[i].mask);
    EXPECT_EQ(field.size, expected[i].size);
    // No declaration passes private-data options, so every record keeps 0.
    EXPECT_EQ(field.options, 0u);
    EXPECT_EQ(field.packetSize, expected[i].packetSize);
    EXPECT_EQ(field.portType, expected[i].portType);
  }
  // Index 26 is never declared.
  EXPECT_EQ(component.Field(26), nullptr) << "no side-chain input";
}

TEST_P(ComponentOfLayout, CarriesItsPropertiesInOrderAndNothingElse)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  const RecordingComponent& component = *host.Last()->effects.at(0).second->components.at(
    static_cast<size_t>(GetParam().layout));
  // Non-null only when the map given with the native callback was one of this component's
  // recording maps.
  ASSERT_NE(component.callbackProperties, nullptr);
  ASSERT_EQ(component.propertyMaps.size(), 1u);
  // The single map the component made is the one it processes with.
  EXPECT_EQ(component.callbackProperties, component.propertyMaps[0].get());
  const std::vector<std::pair<int32_t, int32_t>> expected = {
    {56, 0},
    {51, GetParam().stemFormat},
    {52, GetParam().stemFormat},
    {60, 1},
    {300, 1},
    {306, 1},
    {11, Code("Qelt")},
    {12, Code("CVL1")},
    {13, GetParam().nativeID},
    {14, GetParam().offlineID},
  };
  // Vector equality checks the order and that no other property was added.
  EXPECT_EQ(component.callbackProperties->properties, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ComponentOfLayout,
                         ::testing::Values(LayoutCase{0, 0x00000001, 0x49454631, 0x49454131},
                                           LayoutCase{1, 0x00010002, 0x49454632, 0x49454132}),
                         [](const auto& info) { return info.param.layout == 0 ? "Mono" : "Stereo"; });

TEST_F(Registration, BothComponentsProcessThroughOneNativeCallback)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  const RecordingEffect& effect = *host.Last()->effects.at(0).second;
  ASSERT_NE(effect.components[0]->callback, nullptr);
  // The mono and stereo components share one process callback.
  EXPECT_EQ(effect.components[0]->callback, effect.components[1]->callback);
}

TEST_F(Registration, EveryRegistrationDescribesAFreshCollectionAlike)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  const std::vector<std::string> first = host.context.log;
  // The context and its log span both registrations, so the log is cleared to compare the second
  // on its own.
  host.context.log.clear();
  ASSERT_EQ(Register(), AAX_SUCCESS);
  // Each registration asks the host for a new collection.
  EXPECT_EQ(host.collections.size(), 2u);
  // With no fault set, the second registration makes exactly the same calls as the first.
  EXPECT_EQ(host.context.log, first);
}

// ---- Failures of the host's objects

struct FailureCase
{
  const char* name;
  Fault fault;
  AAX_Result result;
  // Whether the effect was still added to the collection.
  bool effectAdded;
  int assertions;                   // "err == AAX_SUCCESS" reports
  // The exact messages, in order, that the module sends to Trace.
  std::vector<std::string> traces;
  // Checks both the manufacturer name and the package version, which are set together at the end.
  bool manufacturerSet;
  // When false, the test expects the module to have cleared the out parameter to null, not left
  // the sentinel.
  bool definitionSet;
};

class RegistrationFailure : public Registration, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(RegistrationFailure, EndsWithTheResultTheAssertionsAndTheTraces)
{
  const FailureCase& c = GetParam();
  // The host is new for each test, so the fault affects only this registration.
  host.context.fault = c.fault;
  EXPECT_EQ(Register(), c.result);

  // Every case here still gets a collection; only the call named by the fault misbehaves.
  const RecordingCollection& collection = *host.Last();
  EXPECT_EQ(collection.effects.size(), c.effectAdded ? 1u : 0u);
  EXPECT_EQ(static_cast<int>(host.services.assertions.size()), c.assertions);
  for (const auto& assertion : host.services.assertions)
  {
    EXPECT_EQ(assertion.condition, "err == AAX_SUCCESS");
    EXPECT_NE(assertion.file.find("IPlugAAXDescribe.cpp"), std::string::npos) << assertion.file;
    EXPECT_GT(assertion.line, 0);
  }
  EXPECT_EQ(host.services.traces, c.traces);
  EXPECT_EQ(collection.manufacturerNames.size(), c.manufacturerSet ? 1u : 0u);
  EXPECT_EQ(collection.packageVersions.size(), c.manufacturerSet ? 1u : 0u);
  EXPECT_EQ(definition, c.definitionSet ? collection.Definition() : nullptr);
}

Fault Failing(const char* call, AAX_Result result)
{
  // A fault that makes the named call answer the given result.
  return {Fault::kResult, call, result, ""};
}
Fault Null(const char* call)
{
  // A fault that makes the named "New..." call answer null.
  return {Fault::kNull, call, AAX_SUCCESS, ""};
}

INSTANTIATE_TEST_SUITE_P(
  HostObjects, RegistrationFailure,
  ::testing::Values(
    // No effect descriptor: nothing is described.
    FailureCase{"NoDescriptor", Null("NewDescriptor"), -20004, false, 0, {}, false, false},
    // A failing name or category only sets bits: both layouts and the final step report it.
    FailureCase{"NameFails", Failing("AddName", -20001), -20001, false, 3, {}, true, false},
    FailureCase{"CategoryFails", Failing("AddCategory", -20009), -20009, false, 3, {}, true, false},
    FailureCase{"FactoryFails", Failing("AddProcPtr", -20004), -20004, false, 1, {}, true, false},
    FailureCase{"AddEffectFails", Failing("AddEffect", -20006), -20006, false, 1, {}, true, false},
    // A failing component step ends the registration with its code.
    FailureCase{"ComponentStepFails",
                Failing("AddAudioIn", -20009),
                -20009,
                false,
                0,
                {"AAX_CheckedResult - throwing AAX_ERROR_UNIMPLEMENTED",
                 "AAXRegisterPlugin exception caught: AAX_ERROR_UNIMPLEMENTED"},
                false,
                false},
    FailureCase{"NoComponentDescriptor",
                Null("NewComponentDescriptor"),
                -20004,
                false,
                0,
                {"AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT",
                 "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT"},
                false,
                false},
    FailureCase{"NoPropertyMap",
                Null("NewPropertyMap"),
                -20004,
                false,
                0,
                {"AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT",
                 "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT"},
                false,
                false},
    FailureCase{"PropertyFails",
                Failing("AddProperty", -12345),
                -12345,
                false,
                0,
                {"AAX_CheckedResult - throwing -12345", "AAXRegisterPlugin exception caught: -12345"},
                false,
                false},
    // Exceptions of the host's own end the registration as unknown.
    FailureCase{"HostThrowsStd",
                {Fault::kThrowStd, "AddComponent", AAX_SUCCESS, "component table full"},
                -20042,
                false,
                0,
                {"AAXRegisterPlugin exception caught: component table full"},
                false,
                false},
    FailureCase{"HostThrowsOther",
                {Fault::kThrowOther, "AddName", AAX_SUCCESS, ""},
                -20042,
                false,
                0,
                {"AAXRegisterPlugin exception caught: unknown"},
                false,
                false},
    // Described and added, but there is no definition to hand back.
    FailureCase{"NoDefinition", Null("GetPluginDefinition"), -20004, true, 0, {}, true, false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registration, AHostWithoutCollectionGetsNullObject)
{
  // NewCollection answers null before any call is logged.
  host.refuseCollection = true;
  EXPECT_EQ(Register(), -20004);
  // The module replaced Register's sentinel with null.
  EXPECT_EQ(definition, nullptr);
}

TEST(RegistrationWithoutServices, FailsAlikeAndReportsNothing)
{
  // Never started: the module keeps no host services, so the reports go nowhere.
  AAXModule module(ModulePath());
  ASSERT_TRUE(module.IsOpen());
  RecordingACFHost host;
  // The same fault that gives three assertions in the started fixture's NameFails case.
  host.context.fault = Failing("AddName", -20001);
  AAX_IPluginDefinition* definition = nullptr;
  // The failing result still comes back even though there are no services to report to.
  EXPECT_EQ(module.RegisterPlugin(&host, &definition), -20001);
  EXPECT_TRUE(host.services.assertions.empty());
  EXPECT_TRUE(host.services.traces.empty());
}

} // namespace
} // namespace moduletest

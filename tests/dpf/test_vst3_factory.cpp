// The VST3 modules as a host first meets them: loaded, entered, their factory listing the
// processor and controller classes under our vendor and stable class identifiers, and the
// controller listing the parameters a host shows and automates.
#include "plugin/HostWords.h"
#include "travesty/audio_processor.h"
#include "travesty/bstream.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/factory.h"

#include "hosts/dpf/DpfParameters.h"
#include "platform/StateHex.h"
#include "plugin/StateChunk.h"
#include "plugin/Identity.h"
#include "plugin/Corvale.h"
#include "tests/realtime/Workload.h"
#include "tests/support/RealtimeScope.h"
#include "plugin/Presets.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

  // What a host shows where it asks for a value's text (Ardour's controls and automation
  // lanes): Output as the editor shows it, with its unit, at the values hosts hand over as
  // floats (-7.3 arrives as -7.3000001907); the host's bypass in words. DPF printed
  // "-7.300000" and 0/1.
  const struct
  {
    int param;
    double value;
    const char* text;
  } kShown[] = {
    {corvale::kOutput, -7.3, "-7.3 dB"}, {corvale::kOutput, -24, "-24.0 dB"}, {corvale::kOutput, 0, "0.0 dB"},
    {corvale::kOutput, 5.5, "5.5 dB"},   {corvale::kOutput, 24, "24.0 dB"},   {corvale::kHostBypassIndex, 0, "Off"},
    {corvale::kHostBypassIndex, 1, "On"},
  };
  for (const auto& shown : kShown)
  {
    SCOPED_TRACE(shown.text);
    const v3_param_id id = static_cast<v3_param_id>(first + shown.param);
    const double normalised =
      cpp->ctrl.plain_parameter_to_normalised(controller, id, static_cast<double>(static_cast<float>(shown.value)));
    v3_str_128 text{};
    ASSERT_EQ(cpp->ctrl.get_parameter_string_for_value(controller, id, normalised, text), V3_OK);
    EXPECT_EQ(Narrow(text), shown.text);
  }

  EXPECT_EQ(cpp->base.terminate(controller), V3_OK);
  v3_cpp_obj_unref(controller);
  v3_cpp_obj_unref(factory);
}

// One edit controller of a module, initialised, as a host holds it.
class Controller
{
public:
  explicit Controller(v3_plugin_factory** factory)
  {
    v3_class_info cls{};
    void* instance = nullptr;
    if (v3_cpp_obj(factory)->get_class_info(factory, 1, &cls) != V3_OK ||
        v3_cpp_obj(factory)->create_instance(factory, cls.class_id, v3_edit_controller_iid, &instance) != V3_OK)
      throw std::runtime_error("no edit controller");
    mController = static_cast<v3_edit_controller**>(instance);
    mCpp = reinterpret_cast<v3_edit_controller_cpp*>(*mController);
    mCpp->base.initialize(mController, nullptr);
  }
  ~Controller()
  {
    mCpp->base.terminate(mController);
    v3_cpp_obj_unref(mController);
  }
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  v3_edit_controller** Object() const { return mController; }
  v3_edit_controller* Calls() const { return &mCpp->ctrl; }

  // Our parameters' ids, the host's bypass last: DPF lists its own first.
  std::vector<v3_param_id> ParamIds() const
  {
    std::vector<v3_param_id> ids;
    const int32_t count = Calls()->get_parameter_count(mController);
    for (int32_t j = count - corvale::kDpfParamCount; j < count; ++j)
    {
      v3_param_info info{};
      Calls()->get_parameter_info(mController, j, &info);
      ids.push_back(info.param_id);
    }
    return ids;
  }

private:
  v3_edit_controller** mController = nullptr;
  v3_edit_controller_cpp* mCpp = nullptr;
};

// The controller, which holds the host's copy of every value: a normalised value that is not a
// number changes nothing on any parameter (the bypass included), and infinities do what any
// value outside 0 ... 1 does there: DPF refuses them and the value stays.
TEST_P(Vst3Factory, ControllerKeepsEveryValueOnNaNAndInfinities)
{
  v3_plugin_factory** factory = EnterModule(GetParam());
  ASSERT_NE(factory, nullptr);
  {
    const Controller controller(factory);
    v3_edit_controller** self = controller.Object();
    v3_edit_controller* calls = controller.Calls();
    const double inf = std::numeric_limits<double>::infinity();
    const double notValues[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.5, -0.5};
    const int32_t first = calls->get_parameter_count(self) - corvale::kDpfParamCount;
    for (int i = 0; i < corvale::kDpfParamCount; ++i)
    {
      SCOPED_TRACE(i);
      v3_param_info pi{};
      ASSERT_EQ(calls->get_parameter_info(self, first + i, &pi), V3_OK);
      // Away from the low end, which a NaN read as a value would give: the top for switches,
      // a step below it for stepped values, three quarters for Output.
      const double start = pi.step_count > 1 ? 1.0 - 1.0 / pi.step_count : pi.step_count == 1 ? 1.0 : 0.75;
      calls->set_parameter_normalised(self, pi.param_id, start);
      const double before = calls->get_parameter_normalised(self, pi.param_id);
      ASSERT_NEAR(before, start, 1e-6);
      for (double value : notValues)
      {
        calls->set_parameter_normalised(self, pi.param_id, value);
        EXPECT_EQ(calls->get_parameter_normalised(self, pi.param_id), before) << "after " << value;
      }
    }
  }
  v3_cpp_obj_unref(factory);
}

// ---- The few host objects a VST3 processor call needs, as plain structures whose first member
// is the interface table, as VST3 lays out its objects. None is reference-counted: each
// lives on the test's stack for the whole call.

v3_result V3_API NoInterface(void*, const v3_tuid, void** obj)
{
  *obj = nullptr;
  return V3_NO_INTERFACE;
}
uint32_t V3_API NoCount(void*)
{
  return 1;
}

// One parameter's change at frame 0; as an output queue it takes points and drops them.
struct ParamQueue
{
  const v3_param_value_queue_cpp* table;
  v3_param_id id;
  double value;
};

const v3_param_value_queue_cpp kQueueTable = [] {
  v3_param_value_queue_cpp table{};
  table.query_interface = NoInterface;
  table.ref = NoCount;
  table.unref = NoCount;
  table.queue.get_param_id = [](void* self) { return (*static_cast<ParamQueue*>(self)).id; };
  table.queue.get_point_count = [](void*) { return int32_t{1}; };
  table.queue.get_point = [](void* self, int32_t, int32_t* offset, double* value) -> v3_result {
    *offset = 0;
    *value = static_cast<ParamQueue*>(self)->value;
    return V3_OK;
  };
  table.queue.add_point = [](void*, int32_t, double, int32_t* index) -> v3_result {
    *index = 0;
    return V3_OK;
  };
  return table;
}();

struct ParamChanges
{
  const v3_param_changes_cpp* table;
  std::vector<ParamQueue>* queues;
  ParamQueue sink;
};

const v3_param_changes_cpp kChangesTable = [] {
  v3_param_changes_cpp table{};
  table.query_interface = NoInterface;
  table.ref = NoCount;
  table.unref = NoCount;
  table.changes.get_param_count = [](void* self) {
    return static_cast<int32_t>(static_cast<ParamChanges*>(self)->queues->size());
  };
  table.changes.get_param_data = [](void* self, int32_t index) {
    return reinterpret_cast<v3_param_value_queue**>(&(*static_cast<ParamChanges*>(self)->queues)[static_cast<size_t>(index)]);
  };
  table.changes.add_param_data = [](void* self, v3_param_id*, int32_t* index) {
    *index = 0;
    return reinterpret_cast<v3_param_value_queue**>(&static_cast<ParamChanges*>(self)->sink);
  };
  return table;
}();

struct HandlerTable : v3_funknown
{
  v3_component_handler handler;
};

// The host's side of an edit controller: the edits the controller hands it, kept as the
// parameter changes the host sends the processor in its next block.
struct RecordingHandler
{
  const HandlerTable* table;
  std::vector<ParamQueue> edits;
};

const HandlerTable kHandlerTable = [] {
  HandlerTable table{};
  table.query_interface = NoInterface;
  table.ref = NoCount;
  table.unref = NoCount;
  table.handler.begin_edit = [](void*, v3_param_id) -> v3_result { return V3_OK; };
  table.handler.perform_edit = [](void* self, v3_param_id id, double value) -> v3_result {
    static_cast<RecordingHandler*>(self)->edits.push_back({&kQueueTable, id, value});
    return V3_OK;
  };
  table.handler.end_edit = [](void*, v3_param_id) -> v3_result { return V3_OK; };
  table.handler.restart_component = [](void*, int32_t) -> v3_result { return V3_OK; };
  return table;
}();

struct BStreamTable : v3_funknown
{
  v3_bstream stream;
};

// A stream that keeps what is written and reads it back, moving at most `chunk` bytes a call
// as a host's stream may.
struct ByteStream
{
  const BStreamTable* table;
  std::string bytes;
  int32_t chunk = 1 << 20;
  size_t position = 0;
};

const BStreamTable kStreamTable = [] {
  BStreamTable table{};
  table.query_interface = NoInterface;
  table.ref = NoCount;
  table.unref = NoCount;
  table.stream.read = [](void* self, void* buffer, int32_t size, int32_t* read) -> v3_result {
    ByteStream& stream = *static_cast<ByteStream*>(self);
    const size_t n = std::min({static_cast<size_t>(size), static_cast<size_t>(stream.chunk), stream.bytes.size() - stream.position});
    std::memcpy(buffer, stream.bytes.data() + stream.position, n);
    stream.position += n;
    *read = static_cast<int32_t>(n);
    return V3_OK;
  };
  table.stream.write = [](void* self, void* buffer, int32_t size, int32_t* written) -> v3_result {
    ByteStream& stream = *static_cast<ByteStream*>(self);
    const int32_t n = std::min(size, stream.chunk);
    stream.bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(n));
    *written = n;
    return V3_OK;
  };
  table.stream.seek = [](void*, int64_t, int32_t, int64_t* result) -> v3_result {
    if (result)
      *result = 0;
    return V3_OK;
  };
  table.stream.tell = [](void* self, int64_t* position) -> v3_result {
    *position = static_cast<int64_t>(static_cast<ByteStream*>(self)->bytes.size());
    return V3_OK;
  };
  return table;
}();

// The hex text saved under the chunk key.
std::string ChunkHexIn(const std::string& state)
{
  const std::string key = std::string(1, '\0') + "chunk" + std::string(1, '\0');
  const size_t at = state.find(key);
  if (at == std::string::npos)
    return "(missing)";
  const size_t begin = at + key.size();
  return state.substr(begin, state.find('\0', begin) - begin);
}

// The processor (component) of one module, set up at 48 kHz for blocks of up to 64 frames and
// processing, driven as a host drives it.
class Vst3Processor
{
public:
  Vst3Processor(v3_plugin_factory** factory, int channels)
    : mIn(static_cast<size_t>(channels), std::vector<float>(64, 0.1f)), mOut(mIn)
  {
    v3_class_info cls{};
    void* instance = nullptr;
    if (v3_cpp_obj(factory)->get_class_info(factory, 0, &cls) != V3_OK ||
        v3_cpp_obj(factory)->create_instance(factory, cls.class_id, v3_component_iid, &instance) != V3_OK)
      throw std::runtime_error("no component");
    mComponent = static_cast<v3_component**>(instance);
    mComp = reinterpret_cast<v3_component_cpp*>(*mComponent);
    mComp->base.initialize(mComponent, nullptr);
    void* processor = nullptr;
    if (mComp->query_interface(mComponent, v3_audio_processor_iid, &processor) != V3_OK)
      throw std::runtime_error("no audio processor");
    mProcessor = static_cast<v3_audio_processor**>(processor);
    mProc = reinterpret_cast<v3_audio_processor_cpp*>(*mProcessor);
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 64, 48000.0};
    mProc->proc.setup_processing(mProcessor, &setup);
    mComp->comp.set_active(mComponent, true);
    mProc->proc.set_processing(mProcessor, true);
    for (size_t c = 0; c < mIn.size(); ++c)
    {
      mInPointers.push_back(mIn[c].data());
      mOutPointers.push_back(mOut[c].data());
    }
  }

  ~Vst3Processor()
  {
    mProc->proc.set_processing(mProcessor, false);
    mComp->comp.set_active(mComponent, false);
    mComp->base.terminate(mComponent);
    v3_cpp_obj_unref(mProcessor);
    v3_cpp_obj_unref(mComponent);
  }

  // One call of `frames` frames (0 to 64) with these changes at frame 0; the output channels.
  std::vector<std::vector<float>> Process(int frames, std::vector<ParamQueue> queues)
  {
    std::vector<ParamQueue> none;
    ParamChanges changes{&kChangesTable, &queues, {&kQueueTable, 0, 0.0}};
    ParamChanges echoes{&kChangesTable, &none, {&kQueueTable, 0, 0.0}};
    v3_audio_bus_buffers inBus{}, outBus{};
    inBus.num_channels = outBus.num_channels = static_cast<int32_t>(mIn.size());
    inBus.channel_buffers_32 = mInPointers.data();
    outBus.channel_buffers_32 = mOutPointers.data();
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_input_buses = data.num_output_buses = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.input_params = reinterpret_cast<v3_param_changes**>(&changes);
    data.output_params = reinterpret_cast<v3_param_changes**>(&echoes);
    v3_result result;
    {
      const testsupport::RealtimeScope realtime;
      result = mProc->proc.process(mProcessor, &data);
    }
    EXPECT_EQ(result, V3_OK);
    std::vector<std::vector<float>> out = mOut;
    for (std::vector<float>& channel : out)
      channel.resize(static_cast<size_t>(frames));
    return out;
  }

  // The component's state, written through a stream taking at most `chunk` bytes a call.
  std::string SaveState(int32_t chunk = 1 << 20)
  {
    ByteStream stream{&kStreamTable, {}, chunk};
    EXPECT_EQ(mComp->comp.get_state(mComponent, reinterpret_cast<v3_bstream**>(&stream)), V3_OK);
    return stream.bytes;
  }
  void LoadState(const std::string& state, int32_t chunk)
  {
    ByteStream stream{&kStreamTable, state, chunk};
    EXPECT_EQ(mComp->comp.set_state(mComponent, reinterpret_cast<v3_bstream**>(&stream)), V3_OK);
  }
  // The chunk the component's state carries, as hex.
  std::string SavedChunk() { return ChunkHexIn(SaveState()); }
  uint32_t Latency() { return mProc->proc.get_latency_samples(mProcessor); }

  double SavedValue(int paramIdx)
  {
    double value = 0.0;
    const std::vector<uint8_t> bytes = corvale::HexToBytes(SavedChunk());
    if (bytes.size() >= static_cast<size_t>(corvale::kStateChunkBytes))
      std::memcpy(&value, bytes.data() + corvale::StateValueOffset(paramIdx), sizeof value);
    return value;
  }

private:
  std::vector<std::vector<float>> mIn, mOut;
  std::vector<float*> mInPointers, mOutPointers;
  v3_component** mComponent = nullptr;
  v3_component_cpp* mComp = nullptr;
  v3_audio_processor** mProcessor = nullptr;
  v3_audio_processor_cpp* mProc = nullptr;
};

// The processor tests: a module entered, our parameters' ids, and a plug-in instance for the
// parameters' ranges.
class Vst3Processing : public ::testing::TestWithParam<Vst3Case>
{
protected:
  void SetUp() override
  {
    mFactory = EnterModule(GetParam());
    ASSERT_NE(mFactory, nullptr);
    mIds = Controller(mFactory).ParamIds();
    ASSERT_EQ(mIds.size(), static_cast<size_t>(corvale::kDpfParamCount));
  }
  void TearDown() override
  {
    if (mFactory)
      v3_cpp_obj_unref(mFactory);
  }
  int Channels() const { return std::string(GetParam().uniqueID) == "CVL1" ? 1 : 2; }

  v3_plugin_factory** mFactory = nullptr;
  std::vector<v3_param_id> mIds;
  const std::unique_ptr<Corvale> mPlug = std::make_unique<Corvale>(iplug::InstanceInfo{});
};

// The processor, as a host automates it: a value in a block's input queue that is not a
// number changes nothing on any parameter (DPF read it as the range's low end: a switch went
// off, a stepped value to its minimum), so the saved state stays byte for byte; infinities
// land on the range's ends. In blocks with frames and in calls without.
TEST_P(Vst3Processing, ProcessorKeepsEveryValueOnNaNAndClampsInfinities)
{
  for (int frames : {64, 0})
  {
    Vst3Processor processor(mFactory, Channels());
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      SCOPED_TRACE(std::string(corvale::kParams[i].name) + (frames == 0 ? ", calls without frames" : ""));
      // Near the top of the range, where neither a NaN read as the low end nor a clamp hides.
      const iplug::IParam& param = *mPlug->GetParam(i);
      const bool stepped = param.Type() == iplug::IParam::kTypeInt;
      const double top = stepped && param.GetMax() - param.GetMin() > 1 ? param.ToNormalized(param.GetMax() - 1)
                         : stepped                                      ? 1.0
                                                                        : 0.75;
      const v3_param_id id = mIds[static_cast<size_t>(i)];
      processor.Process(64, {{&kQueueTable, id, top}});
      const std::string before = processor.SavedChunk();
      processor.Process(frames, {{&kQueueTable, id, std::numeric_limits<double>::quiet_NaN()}});
      EXPECT_EQ(processor.SavedChunk(), before);
      processor.Process(frames, {{&kQueueTable, id, std::numeric_limits<double>::infinity()}});
      EXPECT_EQ(processor.SavedValue(i), param.GetMax());
      processor.Process(frames, {{&kQueueTable, id, -std::numeric_limits<double>::infinity()}});
      EXPECT_EQ(processor.SavedValue(i), param.GetMin());
    }
  }
}

// Hosts send parameter changes in calls without frames (automation while the transport
// stands, a flush before a render); DPF's VST3 wrapper dropped them. Each change holds from
// that call on, for every parameter.
TEST_P(Vst3Processing, ProcessorTakesChangesFromCallsWithoutFrames)
{
  Vst3Processor processor(mFactory, Channels());
  processor.Process(64, {});
  std::vector<ParamQueue> changes;
  for (int i = 0; i < corvale::kNumParams; ++i)
    changes.push_back({&kQueueTable, mIds[static_cast<size_t>(i)], 1.0});
  processor.Process(0, changes);
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(processor.SavedValue(i), mPlug->GetParam(i)->GetMax()) << corvale::kParams[i].name;
}

// A call without frames is still a block for the plug-in: the filter pots take their block's
// glide step there. Two processors get the same change of the low-pass in an empty call; one
// gets a second empty call; from then on their outputs differ, as the glide has gone further
// in one of them.
TEST_P(Vst3Processing, ProcessorStepsTheGlidesInCallsWithoutFrames)
{
  const v3_param_id filter = mIds[corvale::kFilterBypass], lowpass = mIds[corvale::kLpf];
  Vst3Processor once(mFactory, Channels()), twice(mFactory, Channels());
  for (Vst3Processor* processor : {&once, &twice})
  {
    processor->Process(64, {{&kQueueTable, filter, 1.0}});
    processor->Process(0, {{&kQueueTable, lowpass, 1.0}});
  }
  twice.Process(0, {});
  EXPECT_NE(once.Process(64, {}), twice.Process(64, {}));
}

// State through host streams that move a few bytes a call, as VST3 allows: DPF's save
// rewrote its buffer's start on every partial write, and its load misread a text ending
// exactly where a read ended. Saved, loaded into a fresh processor and saved again, the state
// is the same at every size from 1 to 64 bytes a call.
TEST_P(Vst3Processing, StateThroughStreamsThatMoveAFewBytesACall)
{
  Vst3Processor saver(mFactory, Channels());
  std::vector<ParamQueue> settings;
  for (int i = 0; i < corvale::kNumParams; ++i)
    settings.push_back({&kQueueTable, mIds[static_cast<size_t>(i)], 0.3 + 0.05 * i});
  saver.Process(64, settings);
  const std::string whole = saver.SaveState();
  for (int32_t chunk = 1; chunk <= 64; ++chunk)
  {
    SCOPED_TRACE(std::to_string(chunk) + " bytes a call");
    EXPECT_EQ(saver.SaveState(chunk), whole);
    Vst3Processor loader(mFactory, Channels());
    loader.LoadState(whole, chunk);
    EXPECT_EQ(loader.SaveState(), whole);
  }
}

// The processor as a busy session drives it, for the real-time stage (tests/realtime), which
// runs this suite with each process call in a real-time scope: every parameter, the bypass
// among them, changing in every call, calls of 0 to 64 frames, while the host's user-interface
// thread loads a saved state beside them.
TEST_P(Vst3Processing, ProcessorTakesEveryChangeOfABusySession)
{
  Vst3Processor processor(mFactory, Channels());
  rtstage::Workload workload(5, 64);
  std::atomic<bool> stop{false};
  std::atomic<long> loads{0};
  std::thread session([&] {
    const std::string first = processor.SaveState();
    while (!stop.load())
    {
      processor.LoadState(first, 1 << 20);
      loads.fetch_add(1);
    }
  });
  std::vector<ParamQueue> queues;
  // The blocks go on until the session thread has loaded a state beside them at least once: on
  // a busy machine it may start only after the planned blocks are through.
  for (long block = 0; block < rtstage::kBlocks || loads.load() == 0; ++block)
  {
    queues.clear();
    for (v3_param_id id : mIds)
      queues.push_back({&kQueueTable, id, workload.Value(0.0, 1.0)});
    processor.Process(workload.Frames(block), queues);
  }
  stop.store(true);
  session.join();
  EXPECT_GT(loads.load(), 0);
}

// A host that holds the values itself and hands its own changes to the edit controller only
// when it reads them back (Ardour 7.3): the user's changes reach the processor while the
// controller's copy still holds the old values. A factory program chosen on the controller
// then delivers every value of the preset to the host, whatever that copy says, and the
// processor ends in the preset's state with its latency. The changes are ones the presets
// mostly undo with their defaults, where a stale copy equal to the preset hid them.
TEST_P(Vst3Processing, FactoryProgramSetsEveryValueWhateverTheControllerHolds)
{
  const iplug::IParam& output = *mPlug->GetParam(corvale::kOutput);
  const std::vector<ParamQueue> unread = {{&kQueueTable, mIds[corvale::kOutput], output.ToNormalized(5.5)},
                                          {&kQueueTable, mIds[corvale::kPhase], 1.0},
                                          {&kQueueTable, mIds[corvale::kOversampling], 1.0}};
  for (int p = 0; p < corvale::kNumPresets; ++p)
  {
    const corvale::Preset& preset = corvale::kPresets[p];
    SCOPED_TRACE(preset.name);
    Controller controller(mFactory);
    RecordingHandler host{&kHandlerTable, {}};
    ASSERT_EQ(controller.Calls()->set_component_handler(controller.Object(),
                                                         reinterpret_cast<v3_component_handler**>(&host)),
              V3_OK);
    std::optional<v3_param_id> program;
    for (int32_t j = 0, count = controller.Calls()->get_parameter_count(controller.Object()); j < count; ++j)
    {
      v3_param_info info{};
      controller.Calls()->get_parameter_info(controller.Object(), j, &info);
      if (info.flags & V3_PARAM_PROGRAM_CHANGE)
        program = info.param_id;
    }
    ASSERT_TRUE(program.has_value());

    Vst3Processor processor(mFactory, Channels());
    processor.Process(64, unread);
    ASSERT_EQ(controller.Calls()->set_parameter_normalised(controller.Object(), *program,
                                                           static_cast<double>(p) / (corvale::kNumPresets - 1)),
              V3_OK);
    processor.Process(64, host.edits);

    for (int i = 0; i < corvale::kNumParams; ++i)
      EXPECT_NEAR(processor.SavedValue(i), preset.values[i], 1e-6) << corvale::kParams[i].name;
    mPlug->RestorePreset(p);
    EXPECT_EQ(processor.Latency(), static_cast<uint32_t>(mPlug->CurrentLatency()));
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, Vst3Factory, ::testing::ValuesIn(kVst3Cases),
                         [](const ::testing::TestParamInfo<Vst3Case>& info) {
                           return std::string(info.param.uniqueID);
                         });
INSTANTIATE_TEST_SUITE_P(Modules, Vst3Processing, ::testing::ValuesIn(kVst3Cases),
                         [](const ::testing::TestParamInfo<Vst3Case>& info) {
                           return std::string(info.param.uniqueID);
                         });

} // namespace

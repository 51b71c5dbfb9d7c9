// Corvale's CLAP entry: DPF's CLAP wrapper, compiled here under another name, behind a thin
// layer of our own that supplies what Debian's DPF leaves out of CLAP:
// - the version in the plug-in's descriptor (DPF leaves it empty);
// - the text of a continuous parameter as the editor shows it, "-3.5 dB" (DPF prints "%f"
//   without the unit); stepped parameters and switches keep DPF's texts, which are the
//   parameter table's words;
// - the factory presets through CLAP 1.2's preset discovery factory and preset-load
//   extension (location kind "plugin", the preset's name as the load key), loaded by DPF's
//   own program change.
// - host events that are not values of its parameters (another event space, an id it never
//   listed) kept from DPF, which reads events by type alone and writes a value's id into its
//   cache unchecked;
// - state through host streams that move fewer bytes a call than asked, as CLAP allows: DPF's
//   save writes every retry from the start of its buffer, and its load misreads a text that
//   ends exactly where one read ends; both see whole buffers here.
// Everything else is DPF's wrapper, from the build folder's patched copy, which also runs the
// plug-in for calls without frames (hosts/dpf/patches).

#define clap_entry corvale_dpf_clap_entry
#include "DistrhoPluginMain.cpp"
#undef clap_entry

#include "ClapPresetDiscovery.h"
#include "DpfParameters.h"
#include "plugin/Identity.h"
#include "plugin/Parameters.h"
#include "plugin/Presets.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace corvale_clap {

using namespace DISTRHO_NAMESPACE;

const clap_plugin_descriptor_t* Descriptor()
{
  static const clap_plugin_descriptor_t descriptor = [] {
    clap_plugin_descriptor_t ours = *clap_get_plugin_descriptor(&DISTRHO_NAMESPACE::clap_plugin_factory, 0);
    ours.version = corvale::kVersionText;
    return ours;
  }();
  return &descriptor;
}

// A continuous parameter's text is the editor's number and its unit; DPF's CLAP parameter ids
// are the parameter indices.
bool ValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* display, uint32_t size)
{
  if (corvale::ContinuousValueText(id, value, display, size))
    return true;
  return static_cast<const clap_plugin_params_t*>(clap_plugin_get_extension(plugin, CLAP_EXT_PARAMS))
    ->value_to_text(plugin, id, value, display, size);
}

const clap_plugin_params_t* DpfParams()
{
  return static_cast<const clap_plugin_params_t*>(clap_plugin_get_extension(nullptr, CLAP_EXT_PARAMS));
}

// A host's input events as DPF may read them: DPF takes every event by its type alone, in any
// event space, and stores a parameter value at its id in an array without a bounds check. An
// event of another space, or a value for an id the plug-in does not have, is shown to DPF as
// an event it ignores. Nothing is copied or allocated: each event is checked when DPF asks.
class CheckedEvents
{
public:
  CheckedEvents(const clap_plugin_t* plugin, const clap_input_events_t* host)
    : mList{this, Size, Get}, mHost(host), mParamCount(DpfParams()->count(plugin))
  {
  }
  const clap_input_events_t* List() const { return mHost != nullptr ? &mList : nullptr; }

private:
  static uint32_t CLAP_ABI Size(const clap_input_events_t* list)
  {
    const CheckedEvents& self = *static_cast<const CheckedEvents*>(list->ctx);
    return self.mHost->size(self.mHost);
  }

  static const clap_event_header_t* CLAP_ABI Get(const clap_input_events_t* list, uint32_t index)
  {
    // A note end, which DPF passes over (no note input here).
    static const clap_event_note_t kIgnored = {
      {sizeof(clap_event_note_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_END, 0}, -1, -1, -1, -1, 0.0};
    const CheckedEvents& self = *static_cast<const CheckedEvents*>(list->ctx);
    const clap_event_header_t* event = self.mHost->get(self.mHost, index);
    if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
      return &kIgnored.header;
    if (event->type == CLAP_EVENT_PARAM_VALUE &&
        (event->size < sizeof(clap_event_param_value_t) ||
         reinterpret_cast<const clap_event_param_value_t*>(event)->param_id >= self.mParamCount))
      return &kIgnored.header;
    return event;
  }

  clap_input_events_t mList;
  const clap_input_events_t* mHost;
  uint32_t mParamCount;
};

void CLAP_ABI Flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
  const CheckedEvents events(plugin, in);
  DpfParams()->flush(plugin, events.List(), out);
}

clap_process_status CLAP_ABI Process(const clap_plugin_t* plugin, const clap_process_t* process)
{
  const CheckedEvents events(plugin, process->in_events);
  clap_process_t checked = *process;
  checked.in_events = events.List();
  return clap_plugin_process(plugin, &checked);
}

const clap_plugin_params_t* Params()
{
  static const clap_plugin_params_t params = [] {
    clap_plugin_params_t ours = *DpfParams();
    ours.value_to_text = ValueToText;
    ours.flush = Flush;
    return ours;
  }();
  return &params;
}

// A state stream that holds only DPF's program key: DPF loads that program, tells the host
// to read every value again and reports a changed latency, as for any restored state.
struct ProgramStream
{
  clap_istream_t stream;
  std::string bytes;
  size_t position = 0;

  explicit ProgramStream(int program)
    : stream{this, Read}
  {
    const std::string index = std::to_string(program);
    bytes.append("__dpf_program__").push_back('\0');
    bytes.append(index).push_back('\0');
    bytes.push_back('\xfe');
  }

  static int64_t CLAP_ABI Read(const clap_istream_t* stream, void* buffer, uint64_t size)
  {
    ProgramStream& self = *static_cast<ProgramStream*>(stream->ctx);
    const size_t count = std::min<size_t>(size, self.bytes.size() - self.position);
    std::memcpy(buffer, self.bytes.data() + self.position, count);
    self.position += count;
    return static_cast<int64_t>(count);
  }
};

bool CLAP_ABI LoadPreset(const clap_plugin_t* plugin, uint32_t kind, const char*, const char* key)
{
  if (kind != clap12::kLocationPlugin || key == nullptr)
    return false;
  for (int i = 0; i < corvale::kNumPresets; ++i)
    if (std::strcmp(corvale::kPresets[i].name, key) == 0)
    {
      ProgramStream program(i);
      return static_cast<PluginCLAP*>(plugin->plugin_data)->stateLoad(&program.stream);
    }
  return false;
}

const clap12::PresetLoad kPresetLoad = {LoadPreset};

// The largest state a load accepts: ours is a few hundred bytes; a host stream that goes on
// far longer is no state of ours.
constexpr size_t kMaxStateBytes = 1 << 20;

const clap_plugin_state_t* DpfState(const clap_plugin_t* plugin)
{
  return static_cast<const clap_plugin_state_t*>(clap_plugin_get_extension(plugin, CLAP_EXT_STATE));
}

bool CLAP_ABI SaveState(const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
  std::string bytes;
  const clap_ostream_t memory = {&bytes, [](const clap_ostream_t* self, const void* data, uint64_t size) -> int64_t {
                                   static_cast<std::string*>(self->ctx)->append(static_cast<const char*>(data), size);
                                   return static_cast<int64_t>(size);
                                 }};
  if (!DpfState(plugin)->save(plugin, &memory))
    return false;
  for (size_t written = 0; written < bytes.size();)
  {
    const int64_t n = stream->write(stream, bytes.data() + written, bytes.size() - written);
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// The whole of a stream, then read back in the pieces asked for.
struct MemoryStream
{
  clap_istream_t stream;
  std::string bytes;
  size_t position = 0;

  MemoryStream() : stream{this, Read} {}

  static int64_t CLAP_ABI Read(const clap_istream_t* stream, void* buffer, uint64_t size)
  {
    MemoryStream& self = *static_cast<MemoryStream*>(stream->ctx);
    const size_t count = std::min<size_t>(size, self.bytes.size() - self.position);
    std::memcpy(buffer, self.bytes.data() + self.position, count);
    self.position += count;
    return static_cast<int64_t>(count);
  }
};

bool CLAP_ABI LoadState(const clap_plugin_t* plugin, const clap_istream_t* stream)
{
  MemoryStream memory;
  char buffer[4096];
  for (;;)
  {
    const int64_t n = stream->read(stream, buffer, sizeof buffer);
    if (n < 0 || memory.bytes.size() + static_cast<size_t>(n) > kMaxStateBytes)
      return false;
    if (n == 0)
      break;
    memory.bytes.append(buffer, static_cast<size_t>(n));
  }
  return DpfState(plugin)->load(plugin, &memory.stream);
}

const clap_plugin_state_t kState = {SaveState, LoadState};

const void* CLAP_ABI GetExtension(const clap_plugin_t* plugin, const char* id)
{
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
    return Params();
  if (std::strcmp(id, CLAP_EXT_STATE) == 0)
    return &kState;
  if (std::strcmp(id, clap12::kExtPresetLoad) == 0 || std::strcmp(id, clap12::kExtPresetLoadDraft) == 0)
    return &kPresetLoad;
  return clap_plugin_get_extension(plugin, id);
}

const clap_plugin_descriptor_t* CLAP_ABI GetDescriptor(const clap_plugin_factory_t* factory, uint32_t index)
{
  return clap_get_plugin_descriptor(factory, index) != nullptr ? Descriptor() : nullptr;
}

// DPF's instance with our descriptor and extensions; DPF made the structure and frees it.
const clap_plugin_t* CLAP_ABI CreatePlugin(const clap_plugin_factory_t* factory, const clap_host_t* host, const char* id)
{
  clap_plugin_t* plugin = const_cast<clap_plugin_t*>(clap_create_plugin(factory, host, id));
  if (plugin != nullptr)
  {
    plugin->desc = Descriptor();
    plugin->get_extension = GetExtension;
    plugin->process = Process;
  }
  return plugin;
}

const clap_plugin_factory_t kFactory = {clap_get_plugin_count, GetDescriptor, CreatePlugin};

// The factory presets for hosts' preset browsers: one location inside the plug-in, each
// preset by its name, which is also the key LoadPreset takes.
const clap12::ProviderDescriptor kProviderDescriptor = {CLAP_VERSION, DISTRHO_PLUGIN_CLAP_ID ".factory-presets",
                                                       DISTRHO_PLUGIN_NAME " factory presets", CORVALE_BRAND};

bool CLAP_ABI ProviderInit(const clap12::Provider* provider)
{
  const auto* indexer = static_cast<const clap12::Indexer*>(provider->provider_data);
  const clap12::Location location = {clap12::kIsFactoryContent, "Factory presets", clap12::kLocationPlugin, nullptr};
  return indexer->declare_location(indexer, &location);
}

void CLAP_ABI ProviderDestroy(const clap12::Provider* provider)
{
  delete provider;
}

bool CLAP_ABI ProviderMetadata(const clap12::Provider*, uint32_t kind, const char*, const clap12::MetadataReceiver* receiver)
{
  if (kind != clap12::kLocationPlugin)
    return false;
  const clap12::UniversalPluginId plugin = {"clap", DISTRHO_PLUGIN_CLAP_ID};
  for (const corvale::Preset& preset : corvale::kPresets)
  {
    if (!receiver->begin_preset(receiver, preset.name, preset.name))
      break;
    receiver->add_plugin_id(receiver, &plugin);
    receiver->set_flags(receiver, clap12::kIsFactoryContent);
  }
  return true;
}

const void* CLAP_ABI ProviderExtension(const clap12::Provider*, const char*)
{
  return nullptr;
}

uint32_t CLAP_ABI ProviderCount(const clap12::DiscoveryFactory*)
{
  return 1;
}

const clap12::ProviderDescriptor* CLAP_ABI ProviderDescriptorAt(const clap12::DiscoveryFactory*, uint32_t index)
{
  return index == 0 ? &kProviderDescriptor : nullptr;
}

const clap12::Provider* CLAP_ABI CreateProvider(const clap12::DiscoveryFactory*, const clap12::Indexer* indexer,
                                                const char* id)
{
  if (indexer == nullptr || id == nullptr || std::strcmp(id, kProviderDescriptor.id) != 0)
    return nullptr;
  return new clap12::Provider{&kProviderDescriptor, const_cast<clap12::Indexer*>(indexer), ProviderInit,
                              ProviderDestroy, ProviderMetadata, ProviderExtension};
}

const clap12::DiscoveryFactory kDiscoveryFactory = {ProviderCount, ProviderDescriptorAt, CreateProvider};

const void* CLAP_ABI GetFactory(const char* id)
{
  if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
    return &kFactory;
  if (std::strcmp(id, clap12::kPresetDiscoveryFactoryId) == 0 || std::strcmp(id, clap12::kPresetDiscoveryFactoryIdDraft) == 0)
    return &kDiscoveryFactory;
  return corvale_dpf_clap_entry.get_factory(id);
}

} // namespace corvale_clap

extern "C" DISTRHO_PLUGIN_EXPORT const clap_plugin_entry_t clap_entry;
extern "C" DISTRHO_PLUGIN_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, DISTRHO_NAMESPACE::clap_plugin_entry_init,
                                                              DISTRHO_NAMESPACE::clap_plugin_entry_deinit, corvale_clap::GetFactory};

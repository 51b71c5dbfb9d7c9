/*
 * Loads a CLAP plug-in file with dlopen, creates one instance through its factory, and plays the
 * host that instance calls back into. Parameter changes become InputEvents lists that the plug-in
 * reads during a flush or a process call. Events it sends back reach the test's handler through
 * SendEvent, and state crosses ByteSink and ByteSource streams that move at most a set number of
 * bytes per call. The host callbacks only record requests in shared flags and timers, which
 * HandleRequests and RunDueTimers act on later. The order of calls matters: Activate comes before
 * Process or Reset, processing starts on the first block, and Deactivate stops processing before
 * it deactivates.
 */
#include "ClapPlugin.h"
#include "ClapPresetDiscovery.h"
#include "../RealtimeScope.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace claphost {

// The header carries the struct size, time 0 (frame 0 of the block), the core space, the value
// type and no flags; -1 in note_id, port, channel and key is CLAP's wildcard, so the value applies
// to the whole parameter.
clap_event_param_value_t ParamEvent(clap_id id, double value)
{
  clap_event_param_value_t event{};
  event.header = {sizeof(clap_event_param_value_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  event.param_id = id;
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = value;
  return event;
}

// Parameter events handed to the plug-in as an input event list.
class InputEvents
{
public:
  // mList carries `this` as its ctx, so Size and Get find this object through it; the object must
  // stay where it was built for as long as the plug-in may read the list.
  explicit InputEvents(ParamEvents events) : mEvents(std::move(events)) { mList = {this, &Size, &Get}; }
  explicit InputEvents(const ParamValues& values)
  {
    for (const auto& [id, value] : values)
      mEvents.push_back(ParamEvent(id, value));
    mList = {this, &Size, &Get};
  }
  const clap_input_events_t* List() const { return &mList; }

private:
  static uint32_t Size(const clap_input_events_t* list)
  {
    return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->mEvents.size());
  }
  static const clap_event_header_t* Get(const clap_input_events_t* list, uint32_t index)
  {
    const auto& events = static_cast<const InputEvents*>(list->ctx)->mEvents;
    // An index past the end returns nullptr rather than reading out of range.
    return index < events.size() ? &events[index].header : nullptr;
  }
  ParamEvents mEvents;
  clap_input_events_t mList{};
};

namespace {

// What a flush sends back (parameter echoes) is accepted and dropped.
bool Discard(const clap_output_events_t*, const clap_event_header_t*)
{
  return true;
}
// The ctx is null because Discard never reads it.
const clap_output_events_t kDiscardEvents = {nullptr, &Discard};

struct ByteSink
{
  std::vector<uint8_t> bytes;
  // The most one write call accepts; SaveState makes it at least 1, since a cap of 0 would accept
  // nothing.
  size_t writeSize;
};

int64_t WriteBytes(const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
  auto* sink = static_cast<ByteSink*>(stream->ctx);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // With writeSize 4096, a plug-in writing 10000 bytes gets 4096 back and must write the other
  // 5904 in further calls.
  const size_t n = std::min(static_cast<size_t>(size), sink->writeSize);
  sink->bytes.insert(sink->bytes.end(), bytes, bytes + n);
  return static_cast<int64_t>(n);
}

struct ByteSource
{
  const std::vector<uint8_t>* bytes;
  size_t position;
  size_t readSize;
};

int64_t ReadBytes(const clap_istream_t* stream, void* buffer, uint64_t size)
{
  auto* source = static_cast<ByteSource*>(stream->ctx);
  // With 10 bytes, position 8, readSize 4096 and 100 asked for, n is 2; the next call gives 0,
  // which is the end of the stream. Position only grows by n, so it never passes size and the
  // subtraction cannot wrap.
  const size_t n = std::min({static_cast<size_t>(size), source->readSize, source->bytes->size() - source->position});
  if (n > 0) // an empty state has no bytes to copy from
    std::memcpy(buffer, source->bytes->data() + source->position, n);
  source->position += n;
  return static_cast<int64_t>(n);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
  // The size test runs first, so std::equal never reads past the end of b; the cast to unsigned
  // char keeps std::tolower away from negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}


} // namespace

// The tables are static and shared by every instance; each callback finds its own ClapPlugin
// through host_data via Self, which works because the lambdas capture nothing and so convert to
// plain function pointers.
const void* ClapPlugin::HostExtension(const clap_host_t*, const char* id)
{
  static const clap_host_latency_t latency = {[](const clap_host_t* h) { ++Self(h)->mLatencyChanges; }};
  // Rescan and clear are ignored; a flush request is recorded like request_callback, so the next
  // HandleRequests calls on_main_thread.
  static const clap_host_params_t params = {
    [](const clap_host_t*, clap_param_rescan_flags) {},
    [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [](const clap_host_t* h) { Self(h)->mCallbackPending = true; },
  };
  static const clap_host_state_t state = {[](const clap_host_t*) {}};
  // Main thread means outside the plug-in's process call and audio thread means inside it,
  // following mInProcess, which ProcessList sets only around that call.
  static const clap_host_thread_check_t threadCheck = {
    [](const clap_host_t* h) { return !Self(h)->mInProcess; },
    [](const clap_host_t* h) { return Self(h)->mInProcess; },
  };
  static const clap_host_gui_t gui = {
    [](const clap_host_t*) {},                       // resize hints: the host window follows requests
    [](const clap_host_t* h, uint32_t width, uint32_t height) {
      // Without a handler a resize request is refused.
      return Self(h)->mResizeHandler && Self(h)->mResizeHandler(width, height);
    },
    [](const clap_host_t*) { return false; },        // no floating window to show
    [](const clap_host_t*) { return false; },        // ... or to hide
    [](const clap_host_t*, bool) {},                 // closed
  };
  // Ids count up from mNextTimer, which starts at 1. The first due time is the moment of
  // registration, so the next RunDueTimers fires a new timer at once.
  static const clap_host_timer_support_t timers = {
    [](const clap_host_t* h, uint32_t periodMs, clap_id* id) {
      ClapPlugin& self = *Self(h);
      *id = self.mNextTimer++;
      self.mTimers.push_back({*id, std::chrono::milliseconds(periodMs), std::chrono::steady_clock::now()});
      return true;
    },
    [](const clap_host_t* h, clap_id id) {
      // Unregistering an unknown id returns false and changes nothing.
      std::vector<Timer>& all = Self(h)->mTimers;
      const auto it = std::find_if(all.begin(), all.end(), [id](const Timer& timer) { return timer.id == id; });
      if (it == all.end())
        return false;
      all.erase(it);
      return true;
    },
  };
  if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
    return &latency;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
    return &params;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0)
    return &state;
  if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
    return &threadCheck;
  if (std::strcmp(id, CLAP_EXT_GUI) == 0)
    return &gui;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
    return &timers;
  // Any other extension id gets nullptr, so the plug-in sees a host without it.
  return nullptr;
}

ClapPlugin::ClapPlugin(const std::string& path, const std::string& pluginId)
{
  // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here rather than in
  // a later call.
  mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary)
    throw std::runtime_error(path + ": " + dlerror());
  mEntry = static_cast<const clap_plugin_entry_t*>(dlsym(mLibrary, "clap_entry"));
  // Each failure path undoes only what has succeeded so far, in reverse order: destroy the
  // plug-in, deinit the entry, close the library.
  if (!mEntry || !mEntry->init(path.c_str()))
  {
    dlclose(mLibrary);
    throw std::runtime_error(path + ": no CLAP entry, or its init failed");
  }
  mFactory = static_cast<const clap_plugin_factory_t*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  // Without a factory the list is empty, so the search below fails and throws; create_plugin is
  // therefore reached only with a factory.
  const std::vector<std::string> ids = mFactory ? FactoryIds() : std::vector<std::string>{};
  // With pluginId "" and ids {"a", "b"}, "a" is created; with pluginId "" and no ids, "" is
  // searched for and not found.
  const std::string id = pluginId.empty() && !ids.empty() ? ids.front() : pluginId;
  if (std::find(ids.begin(), ids.end(), id) == ids.end())
  {
    mEntry->deinit();
    dlclose(mLibrary);
    throw std::runtime_error(path + ": the factory has no plug-in '" + id + "'");
  }

  mHost.clap_version = CLAP_VERSION;
  // Self relies on host_data pointing here, which is one reason the class cannot be copied.
  mHost.host_data = this;
  mHost.name = "corvale_claphost";
  mHost.vendor = "Velt Mark";
  mHost.url = "";
  mHost.version = "1";
  mHost.get_extension = &HostExtension;
  // A restart is counted and flagged; HandleRequests carries it out, and only while the plug-in is
  // active.
  mHost.request_restart = [](const clap_host_t* h) {
    ++Self(h)->mRestartRequests;
    Self(h)->mRestartPending = true;
  };
  // Requests to process are ignored, since tests call Process themselves.
  mHost.request_process = [](const clap_host_t*) {};
  mHost.request_callback = [](const clap_host_t* h) { Self(h)->mCallbackPending = true; };

  mPlugin = mFactory->create_plugin(mFactory, &mHost, id.c_str());
  if (!mPlugin || !mPlugin->init(mPlugin))
  {
    if (mPlugin)
      mPlugin->destroy(mPlugin);
    mEntry->deinit();
    dlclose(mLibrary);
    throw std::runtime_error(path + ": plug-in '" + id + "' could not be created");
  }
}

ClapPlugin::~ClapPlugin()
{
  // Deactivate comes first so that stop_processing and deactivate run before destroy.
  Deactivate();
  mPlugin->destroy(mPlugin);
  mEntry->deinit();
  // The module stays loaded, as in hosts that keep plug-in libraries resident: what its static
  // initialisers allocated is then still reachable rather than reported as leaked on unload.
}

std::vector<std::string> ClapPlugin::FactoryIds() const
{
  std::vector<std::string> ids;
  // Null descriptors are skipped, so the list can be shorter than the count.
  for (uint32_t i = 0, n = mFactory->get_plugin_count(mFactory); i < n; ++i)
    if (const clap_plugin_descriptor_t* descriptor = mFactory->get_plugin_descriptor(mFactory, i))
      ids.emplace_back(descriptor->id);
  return ids;
}

std::vector<ParamInfo> ClapPlugin::Params() const
{
  std::vector<ParamInfo> result;
  const auto* params = PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  if (!params)
    return result;
  // Parameters whose get_info fails are left out; with no params extension the result is empty.
  for (uint32_t i = 0, n = params->count(mPlugin); i < n; ++i)
  {
    clap_param_info_t info{};
    if (params->get_info(mPlugin, i, &info))
      result.push_back({info.id, info.name, info.min_value, info.max_value, info.default_value, info.flags});
  }
  return result;
}

ParamInfo ClapPlugin::FindParam(const std::string& idOrName) const
{
  // The first match wins. Names compare ignoring case and ids compare as decimal text, so "7"
  // finds id 7 but "07" does not.
  for (const ParamInfo& info : Params())
    if (EqualsIgnoreCase(info.name, idOrName) || std::to_string(info.id) == idOrName)
      return info;
  throw std::invalid_argument("no parameter '" + idOrName + "'");
}

double ClapPlugin::Value(clap_id id) const
{
  double value = 0.0;
  const auto* params = PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // A missing extension and a refused id both throw rather than giving 0.
  if (!params || !params->get_value(mPlugin, id, &value))
    throw std::runtime_error("no value for parameter " + std::to_string(id));
  return value;
}

std::optional<std::string> ClapPlugin::ValueToText(clap_id id, double value) const
{
  char text[256] = {};
  const auto* params = PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // The zeroed 256-byte buffer and its size are handed to the plug-in, which writes the text
  // there.
  if (!params || !params->value_to_text(mPlugin, id, value, text, sizeof text))
    return std::nullopt;
  return std::string(text);
}

bool ClapPlugin::LoadPreset(const std::string& loadKey)
{
  // The released extension id is tried first, then the draft id, so plug-ins built against either
  // are reached.
  const auto* load = PluginExtension<clap12::PresetLoad>(clap12::kExtPresetLoad);
  if (!load)
    load = PluginExtension<clap12::PresetLoad>(clap12::kExtPresetLoadDraft);
  return load && load->from_location(mPlugin, clap12::kLocationPlugin, nullptr, loadKey.c_str());
}

namespace {

// What an indexer learns from one provider: its plug-in locations, then their presets.
struct Discovery
{
  bool pluginLocation = false;
  std::vector<std::pair<std::string, std::string>> presets;
};

} // namespace

std::vector<std::pair<std::string, std::string>> ClapPlugin::DiscoverPresets() const
{
  // The discovery factory comes from the entry, not from the plug-in instance, so this works
  // without activating anything.
  const auto* factory = static_cast<const clap12::DiscoveryFactory*>(mEntry->get_factory(clap12::kPresetDiscoveryFactoryId));
  if (!factory)
    return {};
  Discovery found;
  clap12::Indexer indexer{};
  indexer.clap_version = CLAP_VERSION;
  indexer.name = "corvale_claphost";
  indexer.indexer_data = &found;
  indexer.declare_filetype = [](const clap12::Indexer*, const void*) { return true; };
  // Every declaration is accepted; only whether some location has the plug-in kind is kept, and
  // that decides if metadata is asked for.
  indexer.declare_location = [](const clap12::Indexer* self, const clap12::Location* location) {
    static_cast<Discovery*>(self->indexer_data)->pluginLocation |= location->kind == clap12::kLocationPlugin;
    return true;
  };
  indexer.declare_soundpack = [](const clap12::Indexer*, const void*) { return true; };
  indexer.get_extension = [](const clap12::Indexer*, const char*) -> const void* { return nullptr; };

  clap12::MetadataReceiver receiver{};
  receiver.receiver_data = &found;
  receiver.on_error = [](const clap12::MetadataReceiver*, int32_t, const char*) {};
  receiver.begin_preset = [](const clap12::MetadataReceiver* self, const char* name, const char* key) {
    // A null name or key is stored as an empty string.
    static_cast<Discovery*>(self->receiver_data)->presets.emplace_back(name ? name : "", key ? key : "");
    return true;
  };
  // All other metadata is accepted and dropped; only name and load key are kept.
  receiver.add_plugin_id = [](const clap12::MetadataReceiver*, const clap12::UniversalPluginId*) {};
  receiver.set_soundpack_id = [](const clap12::MetadataReceiver*, const char*) {};
  receiver.set_flags = [](const clap12::MetadataReceiver*, uint32_t) {};
  receiver.add_creator = [](const clap12::MetadataReceiver*, const char*) {};
  receiver.set_description = [](const clap12::MetadataReceiver*, const char*) {};
  receiver.set_timestamps = [](const clap12::MetadataReceiver*, uint64_t, uint64_t) {};
  receiver.add_feature = [](const clap12::MetadataReceiver*, const char*) {};
  receiver.add_extra_info = [](const clap12::MetadataReceiver*, const char*, const char*) {};

  for (uint32_t i = 0; i < factory->count(factory); ++i)
  {
    const clap12::ProviderDescriptor* descriptor = factory->get_descriptor(factory, i);
    const clap12::Provider* provider = descriptor ? factory->create(factory, &indexer, descriptor->id) : nullptr;
    if (!provider)
      continue;
    // The flag is reset for each provider, so one provider's plug-in location does not make
    // another's metadata be fetched. Presets are added up across all providers.
    found.pluginLocation = false;
    if (provider->init(provider) && found.pluginLocation)
      provider->get_metadata(provider, clap12::kLocationPlugin, nullptr, &receiver);
    // Every provider that was created is destroyed, whether or not its init succeeded.
    provider->destroy(provider);
  }
  return found.presets;
}

std::optional<double> ClapPlugin::TextToValue(clap_id id, const std::string& text) const
{
  double value = 0.0;
  const auto* params = PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  if (!params || !params->text_to_value(mPlugin, id, text.c_str(), &value))
    return std::nullopt;
  return value;
}

void ClapPlugin::Flush(const ParamValues& values)
{
  ParamEvents events;
  // All values land at frame 0, in the order given.
  for (const auto& [id, value] : values)
    events.push_back(ParamEvent(id, value));
  FlushEvents(events);
}

void ClapPlugin::FlushEvents(const ParamEvents& events)
{
  const auto* params = PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  if (!params)
    throw std::runtime_error("the plug-in has no parameters to flush");
  // The list lives on the stack until flush returns; whatever the flush sends back goes to
  // kDiscardEvents.
  const InputEvents list(events);
  params->flush(mPlugin, list.List(), &kDiscardEvents);
}

std::vector<uint8_t> ClapPlugin::SaveState(size_t writeSize) const
{
  const auto* state = PluginExtension<clap_plugin_state_t>(CLAP_EXT_STATE);
  ByteSink sink{{}, std::max<size_t>(writeSize, 1)};
  const clap_ostream_t stream = {&sink, &WriteBytes};
  // A missing state extension and a failed save both throw, unlike LoadState, which returns false.
  if (!state || !state->save(mPlugin, &stream))
    throw std::runtime_error("the plug-in did not save its state");
  return sink.bytes;
}

bool ClapPlugin::LoadState(const std::vector<uint8_t>& bytes, size_t readSize)
{
  const auto* state = PluginExtension<clap_plugin_state_t>(CLAP_EXT_STATE);
  // Reading starts at byte 0, with a cap of at least 1 byte per call.
  ByteSource source{&bytes, 0, std::max<size_t>(readSize, 1)};
  const clap_istream_t stream = {&source, &ReadBytes};
  return state && state->load(mPlugin, &stream);
}

uint32_t ClapPlugin::Latency() const
{
  const auto* latency = PluginExtension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  // Without a latency extension the latency is 0.
  return latency ? latency->get(mPlugin) : 0;
}

std::vector<uint32_t> ClapPlugin::AudioPorts(bool input) const
{
  std::vector<uint32_t> channels;
  const auto* ports = PluginExtension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  if (!ports)
    return channels;
  for (uint32_t i = 0, n = ports->count(mPlugin, input); i < n; ++i)
  {
    clap_audio_port_info_t info{};
    // Ports whose get fails are left out, so ProcessList's channel offsets count only the ports
    // listed here.
    if (ports->get(mPlugin, i, input, &info))
      channels.push_back(info.channel_count);
  }
  return channels;
}

int ClapPlugin::AudioChannels(bool input) const
{
  int total = 0;
  // Ports of {2, 1} channels give 3.
  for (uint32_t channels : AudioPorts(input))
    total += static_cast<int>(channels);
  return total;
}

void ClapPlugin::Activate(double sampleRate, uint32_t maxBlock)
{
  // A second Activate does nothing, even with a different rate or block size.
  if (mActive)
    return;
  // The minimum block is 1 frame; the maximum given here is later checked against every block.
  if (!mPlugin->activate(mPlugin, sampleRate, 1, maxBlock))
    throw std::runtime_error("the plug-in refused to activate");
  mActive = true;
  mSampleRate = sampleRate;
  mMaxBlock = maxBlock;
}

void ClapPlugin::Deactivate()
{
  // Processing is stopped before deactivation, and each step runs only when its flag is set, so
  // Deactivate can be called in any state.
  if (mProcessing)
    mPlugin->stop_processing(mPlugin);
  mProcessing = false;
  if (mActive)
    mPlugin->deactivate(mPlugin);
  mActive = false;
}

void ClapPlugin::Reset()
{
  if (!mActive)
    throw std::logic_error("reset on an inactive plug-in");
  mPlugin->reset(mPlugin);
}

void ClapPlugin::Process(const float* const* inputs, float* const* outputs, uint32_t frames, const ParamValues& changes)
{
  if (!mActive || frames > mMaxBlock)
    throw std::logic_error("process on an inactive plug-in or with a block over the maximum");
  // Processing starts with the first block and stays started until Deactivate.
  StartProcessing();
  if (ProcessUnchecked(inputs, outputs, frames, changes) == CLAP_PROCESS_ERROR)
    throw std::runtime_error("the plug-in's process failed");
}

void ClapPlugin::StartProcessing()
{
  if (mProcessing)
    return;
  if (!mPlugin->start_processing(mPlugin))
    throw std::runtime_error("the plug-in refused to start processing");
  mProcessing = true;
}

Planar ClapPlugin::Process(const Planar& inputs, const ParamValues& changes)
{
  ParamEvents events;
  for (const auto& [id, value] : changes)
    events.push_back(ParamEvent(id, value));
  return ProcessEvents(inputs, events);
}

Planar ClapPlugin::ProcessEvents(const Planar& inputs, const ParamEvents& events)
{
  // The frame count comes from the first input channel; no input channels gives a block of 0
  // frames.
  const size_t frames = inputs.empty() ? 0 : inputs.front().size();
  // Outputs get one zeroed vector per output channel, whatever the plug-in writes.
  Planar outputs(static_cast<size_t>(AudioChannels(false)), std::vector<float>(frames));
  std::vector<const float*> in;
  std::vector<float*> out;
  for (const std::vector<float>& channel : inputs)
    in.push_back(channel.data());
  for (std::vector<float>& channel : outputs)
    out.push_back(channel.data());
  if (!mActive || frames > mMaxBlock)
    throw std::logic_error("process on an inactive plug-in or with a block over the maximum");
  StartProcessing();
  // The temporary InputEvents lives until this full expression ends, which covers the whole
  // process call.
  if (ProcessList(in.data(), out.data(), static_cast<uint32_t>(frames), InputEvents(events)) == CLAP_PROCESS_ERROR)
    throw std::runtime_error("the plug-in's process failed");
  return outputs;
}

clap_process_status ClapPlugin::ProcessUnchecked(const float* const* inputs, float* const* outputs, uint32_t frames,
                                                 const ParamValues& changes)
{
  return ProcessList(inputs, outputs, frames, InputEvents(changes));
}

clap_process_status ClapPlugin::ProcessList(const float* const* inputs, float* const* outputs, uint32_t frames,
                                            const InputEvents& events)
{
  // One buffer description per port, each pointing at its share of the flat channel lists.
  const std::vector<uint32_t> inPorts = AudioPorts(true), outPorts = AudioPorts(false);
  std::vector<clap_audio_buffer_t> inBuffers(inPorts.size()), outBuffers(outPorts.size());
  size_t channel = 0;
  // Ports of {2, 1} with flat channels c0, c1, c2 give port 0 the pointer at c0 with 2 channels
  // and port 1 the pointer at c2 with 1. The const_cast is there because data32 is declared
  // non-const; the fields after it are data64, channel count, latency and constant mask.
  for (size_t p = 0; p < inPorts.size(); channel += inPorts[p], ++p)
    inBuffers[p] = {const_cast<float**>(inputs + channel), nullptr, inPorts[p], 0, 0};
  channel = 0;
  for (size_t p = 0; p < outPorts.size(); channel += outPorts[p], ++p)
    outBuffers[p] = {const_cast<float**>(outputs + channel), nullptr, outPorts[p], 0, 0};

  // SendEvent gets this instance back through the list's ctx.
  const clap_output_events_t outEvents = {this, &SendEvent};
  clap_process_t process{};
  // The steady time counts every frame processed so far: after blocks of 64 and 32 it is 96,
  // including blocks sent through ProcessUnchecked.
  process.steady_time = mSteadyTime;
  process.frames_count = frames;
  process.audio_inputs = inBuffers.data();
  process.audio_outputs = outBuffers.data();
  process.audio_inputs_count = static_cast<uint32_t>(inBuffers.size());
  process.audio_outputs_count = static_cast<uint32_t>(outBuffers.size());
  process.in_events = events.List();
  process.out_events = &outEvents;
  mInProcess = true;
  clap_process_status status;
  {
    // The real-time scope covers only the plug-in's own call and closes before mInProcess is
    // cleared.
    const testsupport::RealtimeScope realtime;
    status = mPlugin->process(mPlugin, &process);
  }
  mInProcess = false;
  mSteadyTime += frames;
  return status;
}

bool ClapPlugin::SendEvent(const clap_output_events_t* list, const clap_event_header_t* event)
{
  const ClapPlugin& self = *static_cast<const ClapPlugin*>(list->ctx);
  // Every event is accepted; without a handler, or outside the core space, it is simply dropped.
  // Core events other than gestures and values are dropped below as well.
  if (!self.mOutputHandler || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
    return true;
  // The test's handler records the event; a real-time host copies it into a queue it owns.
  const testsupport::RealtimeSuspended recording;
  if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
  {
    const auto* gesture = reinterpret_cast<const clap_event_param_gesture_t*>(event);
    // Gestures carry no value, so 0.0 is passed.
    self.mOutputHandler({event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? OutputEvent::kBegin : OutputEvent::kEnd,
                         gesture->param_id, 0.0});
  }
  else if (event->type == CLAP_EVENT_PARAM_VALUE)
  {
    const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
    self.mOutputHandler({OutputEvent::kValue, value->param_id, value->value});
  }
  return true;
}

void ClapPlugin::HandleRequests()
{
  if (mCallbackPending)
  {
    // The flag is cleared before the callback, so a request made inside on_main_thread stays
    // pending for the next call.
    mCallbackPending = false;
    mPlugin->on_main_thread(mPlugin);
  }
  // A restart asked for while inactive stays pending until the plug-in is active again.
  if (mRestartPending && mActive)
  {
    mRestartPending = false;
    const double rate = mSampleRate;
    const uint32_t maxBlock = mMaxBlock;
    Deactivate();
    // The plug-in comes back with the rate and maximum block it had before.
    Activate(rate, maxBlock);
  }
}

const clap_plugin_gui_t* ClapPlugin::Gui() const
{
  return PluginExtension<clap_plugin_gui_t>(CLAP_EXT_GUI);
}

bool ClapPlugin::GuiCreate(const char* windowApi)
{
  const clap_plugin_gui_t* gui = Gui();
  // The editor is created only embedded (not floating), and only after the plug-in says the window
  // API is supported.
  return gui && gui->is_api_supported(mPlugin, windowApi, false) && gui->create(mPlugin, windowApi, false);
}

void ClapPlugin::GuiSetScale(double scale)
{
  if (const clap_plugin_gui_t* gui = Gui())
    gui->set_scale(mPlugin, scale);
}

std::pair<uint32_t, uint32_t> ClapPlugin::GuiSize() const
{
  // The size starts at 0 by 0, which is what comes back when there is no gui extension.
  uint32_t width = 0, height = 0;
  if (const clap_plugin_gui_t* gui = Gui())
    gui->get_size(mPlugin, &width, &height);
  return {width, height};
}

bool ClapPlugin::GuiAttach(const char* windowApi, uint64_t parent)
{
  const clap_plugin_gui_t* gui = Gui();
  if (!gui)
    return false;
  clap_window_t window{};
  window.api = windowApi;
  // The parent goes in the union's x11 member, whatever windowApi names.
  window.x11 = parent;
  // The editor is shown only after set_parent succeeds.
  return gui->set_parent(mPlugin, &window) && gui->show(mPlugin);
}

void ClapPlugin::GuiDestroy()
{
  if (const clap_plugin_gui_t* gui = Gui())
    gui->destroy(mPlugin);
}

void ClapPlugin::RunDueTimers()
{
  const auto* timers = PluginExtension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
  if (!timers)
    return;
  // now is read once, so a timer registered inside a callback has a later due time and first fires
  // on the next call.
  const auto now = std::chrono::steady_clock::now();
  // By index: a timer callback may register or unregister timers.
  for (size_t i = 0; i < mTimers.size(); ++i)
    if (now >= mTimers[i].due)
    {
      // The next due time counts from now, so missed periods do not pile up: a 10 ms timer checked
      // after 35 ms fires once.
      mTimers[i].due = now + mTimers[i].period;
      timers->on_timer(mPlugin, mTimers[i].id);
    }
}

} // namespace claphost

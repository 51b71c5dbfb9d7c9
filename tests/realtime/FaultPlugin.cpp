// A test-only CLAP plug-in that passes stereo audio through and, from its tenth block with
// frames on, makes one call no processing call may make: the planted fault the real-time stage
// must catch. Each plug-in id plants another kind; "fault.none" plants nothing, so the same
// run on it shows the host's own processing path is clean.

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

enum class Fault
{
  kNone,
  kAllocates,
  kLocks,
  kSleeps,
};

struct Kind
{
  const char* id;
  Fault fault;
  clap_plugin_descriptor_t descriptor;
};

// The descriptor's list is not const in this version of the headers.
const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};

clap_plugin_descriptor_t Describe(const char* id)
{
  return {CLAP_VERSION, id, id, "Velt Mark", "", "", "", "1", "A planted real-time fault", kFeatures};
}

const Kind kKinds[] = {
  {"fault.none", Fault::kNone, Describe("fault.none")},
  {"fault.allocates", Fault::kAllocates, Describe("fault.allocates")},
  {"fault.locks", Fault::kLocks, Describe("fault.locks")},
  {"fault.sleeps", Fault::kSleeps, Describe("fault.sleeps")},
};

constexpr int kCleanBlocks = 10;

struct FaultPlugin
{
  clap_plugin_t plugin;
  Fault fault;
  int blocksWithFrames = 0;
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  std::unique_ptr<std::vector<float>> grown;
};

FaultPlugin& Self(const clap_plugin_t* plugin)
{
  return *static_cast<FaultPlugin*>(plugin->plugin_data);
}

void Plant(FaultPlugin& self, uint32_t frames)
{
  switch (self.fault)
  {
  case Fault::kNone:
    break;
  case Fault::kAllocates:
    // A buffer sized to the block, as a careless plug-in makes for its scratch signal.
    self.grown = std::make_unique<std::vector<float>>(frames);
    break;
  case Fault::kLocks:
    pthread_mutex_lock(&self.mutex);
    pthread_mutex_unlock(&self.mutex);
    break;
  case Fault::kSleeps:
    usleep(1);
    break;
  }
}

clap_process_status Process(const clap_plugin_t* plugin, const clap_process_t* process)
{
  FaultPlugin& self = Self(plugin);
  const uint32_t frames = process->frames_count;
  for (uint32_t c = 0; c < 2; ++c)
    std::memmove(process->audio_outputs[0].data32[c], process->audio_inputs[0].data32[c], frames * sizeof(float));
  if (frames > 0 && ++self.blocksWithFrames > kCleanBlocks)
    Plant(self, frames);
  return CLAP_PROCESS_CONTINUE;
}

uint32_t PortCount(const clap_plugin_t*, bool)
{
  return 1;
}

bool PortInfo(const clap_plugin_t*, uint32_t index, bool input, clap_audio_port_info_t* info)
{
  if (index != 0)
    return false;
  *info = {};
  info->id = input ? 0 : 1;
  std::strcpy(info->name, input ? "in" : "out");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = 2;
  info->port_type = CLAP_PORT_STEREO;
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

const clap_plugin_audio_ports_t kPorts = {PortCount, PortInfo};

// Nothing to keep, so a state is empty; the host's restores go through it all the same.
const clap_plugin_state_t kState = {
  [](const clap_plugin_t*, const clap_ostream_t*) { return true; },
  [](const clap_plugin_t*, const clap_istream_t*) { return true; },
};

const void* Extension(const clap_plugin_t*, const char* id)
{
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
    return &kPorts;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0)
    return &kState;
  return nullptr;
}

const clap_plugin_t* Create(const clap_plugin_factory_t*, const clap_host_t*, const char* id)
{
  for (const Kind& kind : kKinds)
  {
    if (std::strcmp(kind.id, id) != 0)
      continue;
    auto* self = new FaultPlugin{};
    self->fault = kind.fault;
    self->plugin.desc = &kind.descriptor;
    self->plugin.plugin_data = self;
    self->plugin.init = [](const clap_plugin_t*) { return true; };
    self->plugin.destroy = [](const clap_plugin_t* plugin) { delete &Self(plugin); };
    self->plugin.activate = [](const clap_plugin_t*, double, uint32_t, uint32_t) { return true; };
    self->plugin.deactivate = [](const clap_plugin_t*) {};
    self->plugin.start_processing = [](const clap_plugin_t*) { return true; };
    self->plugin.stop_processing = [](const clap_plugin_t*) {};
    self->plugin.reset = [](const clap_plugin_t*) {};
    self->plugin.process = Process;
    self->plugin.get_extension = Extension;
    self->plugin.on_main_thread = [](const clap_plugin_t*) {};
    return &self->plugin;
  }
  return nullptr;
}

const clap_plugin_factory_t kFactory = {
  [](const clap_plugin_factory_t*) { return static_cast<uint32_t>(std::size(kKinds)); },
  [](const clap_plugin_factory_t*, uint32_t index) {
    return index < std::size(kKinds) ? &kKinds[index].descriptor : nullptr;
  },
  Create,
};

} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
  CLAP_VERSION,
  [](const char*) { return true; },
  [] {},
  [](const char* id) -> const void* { return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr; },
};

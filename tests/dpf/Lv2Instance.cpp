/*
 * Hosts one LV2 plug-in through lilv for the tests. Lv2World loads two named bundles and looks
 * plug-ins up by URI. Lv2Instance builds a Features block (URID map and unmap, options, a worker
 * schedule), instantiates the plug-in with it and connects each port: control ports to one float
 * array indexed by symbol, audio ports to fixed buffers of kMaxBlock frames, atom ports to small
 * sequence buffers. Run copies inputs into those buffers, runs one block and copies the outputs
 * back. SaveState, RestoreState and LoadPreset use mInstance unchecked, so each needs the
 * constructor to have succeeded, as Valid reports.
 */
#include "Lv2Instance.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstring>
#include <stdexcept>

Lv2World::Lv2World(const std::string& binDir)
  : mWorld(lilv_world_new())
{
  // Only these two bundle directories are loaded, each given as a file URI ending in a slash.
  for (const char* bundle : {"Corvale.lv2", "CorvaleMono.lv2"})
  {
    LilvNode* node = lilv_new_file_uri(mWorld, nullptr, (binDir + "/" + bundle + "/").c_str());
    lilv_world_load_bundle(mWorld, node);
    lilv_node_free(node);
  }
}

Lv2World::~Lv2World()
{
  lilv_world_free(mWorld);
}

const LilvPlugin* Lv2World::Plugin(const std::string& uri) const
{
  LilvNode* node = lilv_new_uri(mWorld, uri.c_str());
  // Null when no loaded bundle holds the URI; the temporary node is freed whatever the lookup
  // found.
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node);
  lilv_node_free(node);
  return plugin;
}

// What DPF requires of its host; the URID map also serves the test's own state calls.
struct Lv2Instance::Features
{
  // ids and uris together form the URID table. uris starts with a placeholder so the first mapped
  // URI gets id 1, because LV2 keeps 0 as the invalid URID.
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris{""};
  // The map and unmap handles, optionsFeature.data and list all point into this object, so it must
  // not move; Lv2Instance holds it through a unique_ptr for that reason.
  LV2_URID_Map map{this, &Map};
  LV2_URID_Unmap unmap{this, &Unmap};
  // One value serves as both the maximum and the nominal block length in the options below.
  int32_t blockLength = kMaxBlock;
  float sampleRate;
  std::vector<LV2_Options_Option> options;
  // Work comes only from events, which the tests never send.
  LV2_Worker_Schedule schedule{nullptr, [](LV2_Worker_Schedule_Handle, uint32_t, const void*) {
                                 return LV2_WORKER_ERR_UNKNOWN;
                               }};
  LV2_Feature mapFeature{LV2_URID__map, &map};
  LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
  LV2_Feature optionsFeature{LV2_OPTIONS__options, nullptr};
  LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
  // A null-terminated array, passed to instantiation, save, restore and preset restore alike.
  const LV2_Feature* list[5] = {&mapFeature, &unmapFeature, &optionsFeature, &scheduleFeature, nullptr};

  explicit Features(double rate) : sampleRate(static_cast<float>(rate))
  {
    const LV2_URID intType = Map(this, LV2_ATOM__Int);
    const LV2_URID floatType = Map(this, LV2_ATOM__Float);
    options = {
      {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &blockLength},
      {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &blockLength},
      {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &sampleRate},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Set only after options is filled, because assigning the vector changes the address that
    // data() returns.
    optionsFeature.data = options.data();
  }

  // Gives each new URI the next id and returns the same id when the URI comes again. For example,
  // a first Map of atom:Int gives 1, atom:Float then gives 2, and mapping atom:Int again gives 1.
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
  {
    Features& self = *static_cast<Features*>(handle);
    const auto found = self.ids.find(uri);
    if (found != self.ids.end())
      return found->second;
    self.uris.emplace_back(uri);
    return self.ids[uri] = static_cast<LV2_URID>(self.uris.size() - 1);
  }
  static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID id)
  {
    const Features& self = *static_cast<const Features*>(handle);
    // Returns null for id 0 and for any id that Map never handed out.
    return id > 0 && id < self.uris.size() ? self.uris[id].c_str() : nullptr;
  }
};

Lv2Instance::Lv2Instance(const Lv2World& world, const std::string& uri, double sampleRate)
  : mWorld(world)
  , mPlugin(world.Plugin(uri))
  , mFeatures(std::make_unique<Features>(sampleRate))
{
  // An unknown URI or a failed instantiation leaves mInstance null and no port connected.
  if (!mPlugin)
    return;
  mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures->list);
  if (!mInstance)
    return;

  LilvWorld* w = mWorld.World();
  LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
  LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
  LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
  LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);

  const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
  std::vector<float> defaults(ports, 0.0f);
  // Ports that have no default come back as NaN.
  lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
  mControls.assign(ports, 0.0f);
  mEventsIn.assign(sizeof(LV2_Atom_Sequence), 0);
  // The input sequence needs only its header, since no events are sent; the output gets 8192 bytes
  // for the plug-in to fill.
  mEventsOut.assign(8192, 0);
  for (uint32_t i = 0; i < ports; ++i)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
    const bool isInput = lilv_port_is_a(mPlugin, port, input);
    if (lilv_port_is_a(mPlugin, port, audio))
      (isInput ? mAudioIn : mAudioOut).push_back(i);
    else if (lilv_port_is_a(mPlugin, port, control))
    {
      // NaN compares unequal to itself, so a port with no default starts at 0.
      mControls[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;
      mControlIndex[lilv_node_as_string(lilv_port_get_symbol(mPlugin, port))] = i;
      // mControls is sized before the loop and never resized afterwards, so the pointers handed to
      // the plug-in stay valid.
      lilv_instance_connect_port(mInstance, i, &mControls[i]);
    }
    else if (lilv_port_is_a(mPlugin, port, atom))
    {
      if (isInput)
      {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(mEventsIn.data());
        // A size that covers only the body header makes an empty sequence.
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->atom.type = Features::Map(mFeatures.get(), LV2_ATOM__Sequence);
        lilv_instance_connect_port(mInstance, i, mEventsIn.data());
      }
      else
      {
        mHasEventsOut = true;
        mEventsOutIndex = i;
        lilv_instance_connect_port(mInstance, i, mEventsOut.data());
      }
    }
  }
  // Inputs come first, then outputs, and Run relies on that order. Ports that are none of audio,
  // control or atom stay unconnected.
  mAudioBuffers.assign(mAudioIn.size() + mAudioOut.size(), std::vector<float>(kMaxBlock, 0.0f));
  for (size_t i = 0; i < mAudioIn.size(); ++i)
    lilv_instance_connect_port(mInstance, mAudioIn[i], mAudioBuffers[i].data());
  for (size_t i = 0; i < mAudioOut.size(); ++i)
    lilv_instance_connect_port(mInstance, mAudioOut[i], mAudioBuffers[mAudioIn.size() + i].data());

  for (LilvNode* node : {audio, control, input, atom})
    lilv_node_free(node);
}

Lv2Instance::~Lv2Instance()
{
  if (mInstance)
    lilv_instance_free(mInstance);
}

void Lv2Instance::SetControl(const std::string& symbol, float value)
{
  mControls.at(mControlIndex.at(symbol)) = value;
}

float Lv2Instance::Control(const std::string& symbol) const
{
  return mControls.at(mControlIndex.at(symbol));
}

void Lv2Instance::Activate()
{
  lilv_instance_activate(mInstance);
}

std::vector<std::vector<float>> Lv2Instance::Run(const std::vector<std::vector<float>>& inputs)
{
  // at(0) throws when no inputs are given. The block length is taken from the first channel.
  const size_t frames = inputs.at(0).size();
  if (frames > static_cast<size_t>(kMaxBlock) || inputs.size() != mAudioIn.size())
    throw std::invalid_argument("block does not fit the instance");
  for (size_t c = 0; c < inputs.size(); ++c)
    std::copy(inputs[c].begin(), inputs[c].end(), mAudioBuffers[c].begin());
  if (mHasEventsOut)
  {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(mEventsOut.data());
    // Before each block the output header is reset to a Chunk spanning the whole buffer, because
    // the plug-in overwrites it with the events it wrote. The size is 8192 minus the 8-byte atom
    // header, which gives 8184.
    seq->atom.size = static_cast<uint32_t>(mEventsOut.size() - sizeof(LV2_Atom));
    seq->atom.type = Features::Map(mFeatures.get(), LV2_ATOM__Chunk);
  }
  lilv_instance_run(mInstance, static_cast<uint32_t>(frames));
  std::vector<std::vector<float>> outputs;
  for (size_t c = 0; c < mAudioOut.size(); ++c)
  {
    const std::vector<float>& buffer = mAudioBuffers[mAudioIn.size() + c];
    // Outputs are cut to the block length: a 256-frame block yields 256-sample vectors even though
    // each buffer holds 4096.
    outputs.emplace_back(buffer.begin(), buffer.begin() + static_cast<long>(frames));
  }
  return outputs;
}

namespace {

// The handle given to the store and retrieve callbacks: features to turn keys into URIs and back,
// plus the values.
struct StateValues
{
  Lv2Instance::Features* features;
  std::map<std::string, std::string> values;
  LV2_URID stringType;
};

} // namespace

std::map<std::string, std::string> Lv2Instance::SaveState()
{
  const auto* iface =
    static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  StateValues saved{mFeatures.get(), {}, 0};
  auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
    StateValues& self = *static_cast<StateValues*>(handle);
    const char* text = static_cast<const char*>(value);
    // The key is unmapped to its URI, and the value is kept as text up to its first NUL within
    // size. Type and flags are ignored.
    self.values[Features::Unmap(self.features, key)] = std::string(text, strnlen(text, size));
    return LV2_STATE_SUCCESS;
  };
  iface->save(lilv_instance_get_handle(mInstance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
              mFeatures->list);
  return saved.values;
}

void Lv2Instance::RestoreState(const std::map<std::string, std::string>& values)
{
  const auto* iface =
    static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  StateValues given{mFeatures.get(), values, Features::Map(mFeatures.get(), LV2_ATOM__String)};
  auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) -> const void* {
    const StateValues& self = *static_cast<const StateValues*>(handle);
    const auto found = self.values.find(Features::Unmap(self.features, key));
    // An absent key returns null, and the plug-in decides what that means.
    if (found == self.values.end())
      return nullptr;
    *size = found->second.size() + 1;
    *type = self.stringType;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The pointer stays valid through restore, because given lives until this method returns.
    return found->second.c_str();
  };
  iface->restore(lilv_instance_get_handle(mInstance), retrieve, &given, 0, mFeatures->list);
}

bool Lv2Instance::LoadPreset(const std::string& presetUri)
{
  LilvWorld* w = mWorld.World();
  LilvNode* preset = lilv_new_uri(w, presetUri.c_str());
  // The preset's description must be in the world before a state can be built from it.
  lilv_world_load_resource(w, preset);
  LilvState* state = lilv_state_new_from_world(w, &mFeatures->map, preset);
  lilv_node_free(preset);
  if (!state)
    return false;
  // Presets write integers for integer ports and floats for the others.
  auto setPort = [](const char* symbol, void* handle, const void* value, uint32_t size, uint32_t type) {
    Lv2Instance& self = *static_cast<Lv2Instance*>(handle);
    // Only 4-byte values are taken, as an int32 or a float; an int such as 3 is set as 3.0f, and
    // any other type is skipped.
    if (size != 4)
      return;
    if (type == Features::Map(self.mFeatures.get(), LV2_ATOM__Int))
      self.SetControl(symbol, static_cast<float>(*static_cast<const int32_t*>(value)));
    else if (type == Features::Map(self.mFeatures.get(), LV2_ATOM__Float))
      self.SetControl(symbol, *static_cast<const float*>(value));
  };
  // Port values land in mControls through SetControl and reach the plug-in at the next Run.
  lilv_state_restore(state, mInstance, setPort, this, 0, mFeatures->list);
  lilv_state_free(state);
  return true;
}

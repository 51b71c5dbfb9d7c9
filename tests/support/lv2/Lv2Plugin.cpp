/*
 * Wraps a lilv world and one plug-in instance for tests. The constructor maps atom types, reads
 * port ranges, instantiates with the Lv2Features list and registers the worker. It then sorts each
 * port by class and connects it to storage the host owns; atom buffers are connected only after
 * all of them exist. Run reconnects audio, resets the atom sequences, runs under a realtime scope
 * and then delivers worker responses. State save and restore use the state interface with string
 * values only, and preset port values arrive through SetPortValue.
 */
#include "Lv2Plugin.h"
#include "../RealtimeScope.h"

#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lv2host {

namespace {

// A lilv node freed with its scope.
struct Node
{
  // Owns the node it is given and frees it when the scope ends; copying is deleted so the node is
  // freed once, and the conversion lets a Node go straight into lilv calls.
  explicit Node(LilvNode* n) : node(n) {}
  ~Node() { lilv_node_free(node); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  operator const LilvNode*() const { return node; }
  LilvNode* node;
};

// The atom buffer size used when a port states no larger minimum size.
constexpr size_t kDefaultAtomBytes = 8192;

// True when uri equals name, or ends with name right after '#', ':' or '/'. For example,
// "urn:x#gain" matches "gain", but "urn:x#again" does not, since the byte before is 'a'.
bool KeyMatches(const std::string& uri, const std::string& name)
{
  if (uri == name)
    return true;
  if (uri.size() <= name.size() || uri.compare(uri.size() - name.size(), name.size(), name) != 0)
    return false;
  const char before = uri[uri.size() - name.size() - 1];
  return before == '#' || before == ':' || before == '/';
}

// Passed as the state handle to Retrieve; values is borrowed from RestoreState's caller for the
// length of the restore call.
struct RestoreSource
{
  Lv2Features* features;
  const std::map<std::string, std::string>* values;
  LV2_URID stringType;
};

// Unmaps the requested key and returns the first value, in map order, whose name KeyMatches it.
// size counts the terminator, so "12" gives 3. An unknown key or no match returns null.
const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
  const auto* source = static_cast<const RestoreSource*>(handle);
  const char* uri = source->features->Unmap(key);
  if (!uri)
    return nullptr;
  for (const auto& [name, value] : *source->values)
    if (KeyMatches(uri, name))
    {
      *size = value.size() + 1;
      *type = source->stringType;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      // The pointer refers into the caller's map and is valid while restore runs.
      return value.c_str();
    }
  return nullptr;
}

// Collects Store's output, keyed by the full URIs the plug-in stores under.
struct SaveSink
{
  Lv2Features* features;
  LV2_URID stringType;
  std::map<std::string, std::string> values;
};

// Only values typed as atom String are kept; any other type returns a bad-type status, and the
// flags are ignored.
LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
  auto* sink = static_cast<SaveSink*>(handle);
  const char* uri = sink->features->Unmap(key);
  if (!uri || type != sink->stringType)
    return LV2_STATE_ERR_BAD_TYPE;
  // Strings are stored with or without their terminator, depending on the plug-in.
  std::string text(static_cast<const char*>(value), size);
  // Drops one trailing null, so "ab\0" of size 3 and "ab" of size 2 both store "ab"; a repeated
  // key overwrites the earlier value.
  if (!text.empty() && text.back() == '\0')
    text.pop_back();
  sink->values[uri] = text;
  return LV2_STATE_SUCCESS;
}

} // namespace

// Loads every bundle lilv finds on its search path.
Lv2World::Lv2World() : mWorld(lilv_world_new())
{
  lilv_world_load_all(mWorld);
}

Lv2World::Lv2World(const std::vector<std::string>& bundleDirs) : mWorld(lilv_world_new())
{
  for (const std::string& dir : bundleDirs)
  {
    // The directory is given a trailing slash before it becomes the bundle's file URI.
    LilvNode* node = lilv_new_file_uri(mWorld, nullptr, (dir + "/").c_str());
    lilv_world_load_bundle(mWorld, node);
    lilv_node_free(node);
  }
}

Lv2World::~Lv2World()
{
  lilv_world_free(mWorld);
}

// Returns null when no loaded plug-in has the URI; the temporary node is freed on return.
const LilvPlugin* Lv2World::Find(const std::string& uri) const
{
  Node node(lilv_new_uri(mWorld, uri.c_str()));
  return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node);
}

// mWorld and mPlugin are borrowed from world, so the world must outlive this object.
Lv2Plugin::Lv2Plugin(const Lv2World& world, const std::string& uri, double sampleRate, int maxBlock, int nominalBlock)
  : mFeatures(sampleRate, maxBlock, nominalBlock)
  , mWorld(world.Get())
  , mPlugin(world.Find(uri))
  , mMaxBlock(maxBlock)
{
  if (!mPlugin)
    throw std::runtime_error(uri + ": no such LV2 plug-in on the LV2 path");
  // Mapped once here, so PrepareAtomPorts and the state calls compare against fixed URIDs.
  mSequenceType = mFeatures.Map(LV2_ATOM__Sequence);
  mChunkType = mFeatures.Map(LV2_ATOM__Chunk);
  mStringType = mFeatures.Map(LV2_ATOM__String);

  LilvWorld* w = world.Get();
  Node audioClass(lilv_new_uri(w, LV2_CORE__AudioPort));
  Node controlClass(lilv_new_uri(w, LV2_CORE__ControlPort));
  Node cvClass(lilv_new_uri(w, LV2_CORE__CVPort));
  Node atomClass(lilv_new_uri(w, LV2_ATOM__AtomPort));
  Node inputClass(lilv_new_uri(w, LV2_CORE__InputPort));
  Node optional(lilv_new_uri(w, LV2_CORE__connectionOptional));
  Node minimumSize(lilv_new_uri(w, LV2_RESIZE_PORT__minimumSize));

  const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
  std::vector<float> minima(ports), maxima(ports), defaults(ports);
  lilv_plugin_get_port_ranges_float(mPlugin, minima.data(), maxima.data(), defaults.data());
  // Sized to every port so indices match port numbers; it is not resized later, so the pointers
  // connected to its elements stay valid.
  mControlValues.assign(ports, 0.0f);
  // All CV inputs share this zeroed buffer, which is long enough for the largest block.
  mSilence.assign(static_cast<size_t>(maxBlock), 0.0f);
  if (lilv_plugin_has_latency(mPlugin))
    mLatencyPort = static_cast<int>(lilv_plugin_get_latency_port_index(mPlugin));

  mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures.List());
  if (!mInstance)
    throw std::runtime_error(uri + ": the plug-in refused to instantiate");
  // A null worker extension leaves the worker unset, and any work scheduled then returns an error.
  mFeatures.SetWorker(lilv_instance_get_handle(mInstance),
                      static_cast<const LV2_Worker_Interface*>(
                        lilv_instance_get_extension_data(mInstance, LV2_WORKER__interface)));

  for (uint32_t i = 0; i < ports; ++i)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
    const bool input = lilv_port_is_a(mPlugin, port, inputClass);
    if (lilv_port_is_a(mPlugin, port, audioClass))
      (input ? mAudioIns : mAudioOuts).push_back(i);
    else if (lilv_port_is_a(mPlugin, port, controlClass))
    {
      // A port without a default starts at its minimum, or at zero without one.
      float start = !std::isnan(defaults[i]) ? defaults[i] : !std::isnan(minima[i]) ? minima[i] : 0.0f;
      // The start value is written before connecting, so the plug-in sees it from the first run.
      mControlValues[i] = start;
      lilv_instance_connect_port(mInstance, i, &mControlValues[i]);
      if (input)
      {
        Node name(lilv_port_get_name(mPlugin, port));
        // Symbol and name are copied into strings before the name node is freed; a port with no
        // name gets an empty name.
        mControlIns.push_back({i, lilv_node_as_string(lilv_port_get_symbol(mPlugin, port)),
                               name.node ? lilv_node_as_string(name) : "", minima[i], maxima[i], start});
      }
    }
    else if (lilv_port_is_a(mPlugin, port, cvClass))
    {
      if (input)
        lilv_instance_connect_port(mInstance, i, mSilence.data());
      else
      {
        // Each CV output gets its own buffer of maxBlock floats.
        mCvOutputs.emplace_back(static_cast<size_t>(maxBlock));
        lilv_instance_connect_port(mInstance, i, mCvOutputs.back().data());
      }
    }
    else if (lilv_port_is_a(mPlugin, port, atomClass))
    {
      size_t bytes = kDefaultAtomBytes;
      if (LilvNodes* sizes = lilv_port_get_value(mPlugin, port, minimumSize))
      {
        const LilvNode* first = lilv_nodes_get_first(sizes);
        if (first && lilv_node_is_int(first))
          bytes = std::max(bytes, static_cast<size_t>(lilv_node_as_int(first)));
        lilv_nodes_free(sizes);
      }
      // For example, a minimum size of 20000 raises 8192 to 20000, and 20000 / 8 + 1 = 2501 words
      // hold it; a smaller minimum leaves 8192.
      mAtomPorts.push_back({i, input, std::vector<uint64_t>(bytes / sizeof(uint64_t) + 1)});
    }
    else if (!lilv_port_has_property(mPlugin, port, optional))
      throw std::runtime_error(uri + ": port " + std::to_string(i) + " is of a kind this host does not know");
  }
  // Connected once all are in place: the vector no longer moves.
  for (AtomPort& atom : mAtomPorts)
    lilv_instance_connect_port(mInstance, atom.index, atom.buffer.data());
  // Gives atom inputs an empty sequence and atom outputs their capacity before the first run.
  PrepareAtomPorts();
}

Lv2Plugin::~Lv2Plugin()
{
  if (mInstance)
  {
    // Deactivate does nothing when the instance is not active.
    Deactivate();
    lilv_instance_free(mInstance);
  }
}

// Searches by symbol in order. The plug-in sees the new value at its next run, since the port
// points at mControlValues.
void Lv2Plugin::SetControl(const std::string& symbol, float value)
{
  for (const ControlPort& port : mControlIns)
    if (port.symbol == symbol)
    {
      mControlValues[port.index] = value;
      return;
    }
  throw std::invalid_argument("no control input with symbol '" + symbol + "'");
}

// Float, Double and Int values of the matching size are converted to float. Any other type or size
// is skipped without error, and an unknown symbol makes SetControl throw out of the restore.
void Lv2Plugin::SetPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
  auto* self = static_cast<Lv2Plugin*>(userData);
  float v;
  if (type == self->mFeatures.Map(LV2_ATOM__Float) && size == sizeof(float))
    std::memcpy(&v, value, sizeof v);
  else if (type == self->mFeatures.Map(LV2_ATOM__Double) && size == sizeof(double))
  {
    double d;
    std::memcpy(&d, value, sizeof d);
    v = static_cast<float>(d);
  }
  else if (type == self->mFeatures.Map(LV2_ATOM__Int) && size == sizeof(int32_t))
  {
    int32_t i;
    std::memcpy(&i, value, sizeof i);
    v = static_cast<float>(i);
  }
  else
    return;
  self->SetControl(symbol, v);
}

void Lv2Plugin::LoadPreset(const std::string& presetUri)
{
  Node preset(lilv_new_uri(mWorld, presetUri.c_str()));
  // Presets live in their own files of the bundle, loaded only on request.
  lilv_world_load_resource(mWorld, preset);
  // Null when the world has no state for the URI, which becomes a runtime_error.
  LilvState* state = lilv_state_new_from_world(mWorld, mFeatures.MapFeature(), preset);
  if (!state)
    throw std::runtime_error(presetUri + ": no such preset");
  lilv_state_restore(state, mInstance, &SetPortValue, this, 0, mFeatures.List());
  lilv_state_free(state);
}

void Lv2Plugin::RestoreState(const std::map<std::string, std::string>& values)
{
  const auto* state =
    static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  if (!state)
    throw std::runtime_error("the plug-in has no state interface");
  // source lives on this frame, so the pointers Retrieve hands out stay valid through the restore
  // call.
  RestoreSource source{&mFeatures, &values, mStringType};
  if (state->restore(lilv_instance_get_handle(mInstance), &Retrieve, &source, 0, mFeatures.List()) !=
      LV2_STATE_SUCCESS)
    throw std::runtime_error("the plug-in's state restore failed");
}

std::map<std::string, std::string> Lv2Plugin::SaveState()
{
  const auto* state =
    static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  if (!state)
    throw std::runtime_error("the plug-in has no state interface");
  // Values of any type other than string are rejected by Store and never reach the map.
  SaveSink sink{&mFeatures, mStringType, {}};
  if (state->save(lilv_instance_get_handle(mInstance), &Store, &sink, 0, mFeatures.List()) != LV2_STATE_SUCCESS)
    throw std::runtime_error("the plug-in's state save failed");
  return sink.values;
}

void Lv2Plugin::Activate()
{
  // mActive guards repeated calls, so the instance sees each change between active and inactive
  // only once.
  if (!mActive)
    lilv_instance_activate(mInstance);
  mActive = true;
}

void Lv2Plugin::Deactivate()
{
  if (mActive)
    lilv_instance_deactivate(mInstance);
  mActive = false;
}

void Lv2Plugin::PrepareAtomPorts()
{
  for (AtomPort& atom : mAtomPorts)
  {
    // The uint64_t storage gives the sequence header 8-byte alignment.
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atom.buffer.data());
    if (atom.input)
    {
      // An empty input sequence: its size covers only the body header, with unit and pad both 0,
      // so the plug-in sees no events.
      sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      sequence->atom.type = mSequenceType;
      sequence->body = {0, 0};
    }
    else
    {
      // An output's size says how much room the plug-in has to write into.
      sequence->atom.size = static_cast<uint32_t>(atom.buffer.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
      sequence->atom.type = mChunkType;
    }
  }
}

// inputs and outputs must hold one pointer per audio port, and frames may be anything from 0 to
// maxBlock.
void Lv2Plugin::Run(const float* const* inputs, float* const* outputs, int frames)
{
  // An empty block is allowed: hosts run plug-ins for no frames to deliver control changes.
  if (frames < 0 || frames > mMaxBlock)
    throw std::invalid_argument("a block of " + std::to_string(frames) + " frames is out of range");
  // Audio ports are connected anew for each block: a host may hand other buffers every time.
  for (size_t c = 0; c < mAudioIns.size(); ++c)
    lilv_instance_connect_port(mInstance, mAudioIns[c], const_cast<float*>(inputs[c]));
  for (size_t c = 0; c < mAudioOuts.size(); ++c)
    lilv_instance_connect_port(mInstance, mAudioOuts[c], outputs[c]);
  // Atom buffers are reset for every block, so the sizes and types the plug-in wrote during the
  // last run do not carry over.
  PrepareAtomPorts();
  // The realtime scope covers only the plug-in's run; worker responses are delivered after it
  // ends.
  const testsupport::RealtimeScope realtime;
  lilv_instance_run(mInstance, static_cast<uint32_t>(frames));
  mFeatures.DeliverWorkResponses();
}

int Lv2Plugin::Latency() const
{
  // The latency output is a float rounded to the nearest frame, so 63.6 gives 64.
  return mLatencyPort < 0 ? -1 : static_cast<int>(std::lround(mControlValues[static_cast<size_t>(mLatencyPort)]));
}

} // namespace lv2host

// One CLAP plug-in loaded from its file, with the host side a plug-in may call back into:
// latency (plug-ins built on DPF call it without checking that the host offers it), params,
// state and thread-check. Everything runs on the calling thread; "audio thread" means "inside
// Process". Restart and callback requests are recorded and honoured by HandleRequests, between
// blocks, as a host's main loop would.
#pragma once

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin-factory.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace claphost {

struct ParamInfo
{
  clap_id id;
  std::string name;
  double minimum, maximum, defaultValue;
  uint32_t flags;
};

using ParamValues = std::vector<std::pair<clap_id, double>>;

class ClapPlugin
{
public:
  // Loads `path` and creates the plug-in `pluginId`, or the factory's first without one.
  // Throws std::runtime_error naming what failed.
  ClapPlugin(const std::string& path, const std::string& pluginId = {});
  ~ClapPlugin();
  ClapPlugin(const ClapPlugin&) = delete;
  ClapPlugin& operator=(const ClapPlugin&) = delete;

  // The identifiers of every plug-in in the file's factory.
  std::vector<std::string> FactoryIds() const;
  const clap_plugin_descriptor_t& Descriptor() const { return *mPlugin->desc; }

  std::vector<ParamInfo> Params() const;
  // A parameter by its id in decimal or its name, ignoring case; throws std::invalid_argument.
  ParamInfo FindParam(const std::string& idOrName) const;
  double Value(clap_id id) const;
  std::optional<std::string> ValueToText(clap_id id, double value) const;
  std::optional<double> TextToValue(clap_id id, const std::string& text) const;
  // Parameter changes through the params flush, as a host sends them while not processing.
  void Flush(const ParamValues& values);

  // A preset through CLAP 1.2's preset-load extension, from the plug-in's own presets
  // (location kind "plugin") by its load key; false when the plug-in has no such extension or
  // refuses the key.
  bool LoadPreset(const std::string& loadKey);
  // The presets the file's CLAP 1.2 preset discovery factory lists inside the plug-in, as
  // (name, load key), in the order given; empty without such a factory.
  std::vector<std::pair<std::string, std::string>> DiscoverPresets() const;

  // The state as the plug-in saves it; its load reading at most `readSize` bytes a call.
  std::vector<uint8_t> SaveState() const;
  bool LoadState(const std::vector<uint8_t>& bytes, size_t readSize = 4096);

  uint32_t Latency() const;
  int LatencyChangedCount() const { return mLatencyChanges; }
  int RestartRequestCount() const { return mRestartRequests; }

  // Channel counts of the input and output ports, in port order.
  std::vector<uint32_t> AudioPorts(bool input) const;
  int AudioChannels(bool input) const;

  void Activate(double sampleRate, uint32_t maxBlock);
  void Deactivate();
  bool Active() const { return mActive; }
  // One block; channels are the ports' channels in port order. `changes` arrive at frame 0.
  void Process(const float* const* inputs, float* const* outputs, uint32_t frames, const ParamValues& changes = {});
  // What a host's main loop does between blocks: the main-thread callback, and a restart
  // (deactivate and activate again) when one was asked for.
  void HandleRequests();

private:
  template <typename Extension>
  const Extension* PluginExtension(const char* id) const
  {
    return static_cast<const Extension*>(mPlugin->get_extension(mPlugin, id));
  }
  static ClapPlugin* Self(const clap_host_t* host) { return static_cast<ClapPlugin*>(host->host_data); }
  static const void* HostExtension(const clap_host_t* host, const char* id);

  void* mLibrary = nullptr; // never closed: see the destructor
  const clap_plugin_entry_t* mEntry = nullptr;
  const clap_plugin_factory_t* mFactory = nullptr;
  clap_host_t mHost{};
  const clap_plugin_t* mPlugin = nullptr;

  bool mActive = false, mProcessing = false, mInProcess = false;
  bool mRestartPending = false, mCallbackPending = false;
  int mLatencyChanges = 0, mRestartRequests = 0;
  double mSampleRate = 0;
  uint32_t mMaxBlock = 0;
  int64_t mSteadyTime = 0;
};

} // namespace claphost

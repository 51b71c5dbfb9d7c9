// One CLAP plug-in loaded from its file, with the host side a plug-in may call back into:
// latency (plug-ins built on DPF call it without checking that the host offers it), params,
// state, thread-check, and for an embedded editor gui and timer-support. Everything runs on
// the calling thread; "audio thread" means "inside Process". Restart and callback requests are
// recorded and honoured by HandleRequests, between blocks, as a host's main loop would; timers
// fire from RunDueTimers, which a host with a window calls from its event loop.
#pragma once

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <chrono>
#include <cstdint>
#include <functional>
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
// Parameter events as they travel, for a host that sends something other than plain values
// at frame 0 (another event space, an id the plug-in does not have).
using ParamEvents = std::vector<clap_event_param_value_t>;
class InputEvents;

// A value for parameter `id` at frame 0, in CLAP's core event space.
clap_event_param_value_t ParamEvent(clap_id id, double value);
// Audio as one vector per channel.
using Planar = std::vector<std::vector<float>>;

// A parameter event the plug-in sends out of a block: a gesture's begin or end, or a value.
struct OutputEvent
{
  enum Kind { kBegin, kValue, kEnd } kind;
  clap_id id;
  double value; // for kValue
};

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
  void FlushEvents(const ParamEvents& events);

  // A preset through CLAP 1.2's preset-load extension, from the plug-in's own presets
  // (location kind "plugin") by its load key; false when the plug-in has no such extension or
  // refuses the key.
  bool LoadPreset(const std::string& loadKey);
  // The presets the file's CLAP 1.2 preset discovery factory lists inside the plug-in, as
  // (name, load key), in the order given; empty without such a factory.
  std::vector<std::pair<std::string, std::string>> DiscoverPresets() const;

  // The state as the plug-in saves it, the stream taking at most `writeSize` bytes a call; its
  // load reading at most `readSize` bytes a call (CLAP streams may move fewer than asked).
  std::vector<uint8_t> SaveState(size_t writeSize = 4096) const;
  bool LoadState(const std::vector<uint8_t>& bytes, size_t readSize = 4096);

  uint32_t Latency() const;
  int LatencyChangedCount() const { return mLatencyChanges; }
  int RestartRequestCount() const { return mRestartRequests; }

  // Channel counts of the input and output ports, in port order.
  std::vector<uint32_t> AudioPorts(bool input) const;
  int AudioChannels(bool input) const;

  void Activate(double sampleRate, uint32_t maxBlock);
  void Deactivate();
  // CLAP's reset, as a host calls it on the audio thread between blocks (after a seek, or
  // before a bounce): the plug-in must be active.
  void Reset();
  bool Active() const { return mActive; }
  // One block; channels are the ports' channels in port order. `changes` arrive at frame 0.
  // A block of 0 frames is allowed: hosts send empty calls to deliver parameter changes.
  void Process(const float* const* inputs, float* const* outputs, uint32_t frames, const ParamValues& changes = {});
  // One block of planar audio (every input channel the same length, possibly 0): the output
  // channels, written out of place.
  Planar Process(const Planar& inputs, const ParamValues& changes = {});
  Planar ProcessEvents(const Planar& inputs, const ParamEvents& events);
  // The plug-in's process call as it stands, without the checks a host makes first (active,
  // started, within the maximum): what a misbehaving host does.
  clap_process_status ProcessUnchecked(const float* const* inputs, float* const* outputs, uint32_t frames,
                                       const ParamValues& changes = {});
  // Where the parameter events of each block go; without a handler they are dropped.
  void OnOutputEvent(std::function<void(const OutputEvent&)> handler) { mOutputHandler = std::move(handler); }
  // What a host's main loop does between blocks: the main-thread callback, and a restart
  // (deactivate and activate again) when one was asked for.
  void HandleRequests();

  // ---- The editor, embedded (CLAP's gui extension; false when the plug-in has none).
  bool GuiCreate(const char* windowApi);
  void GuiSetScale(double scale);
  std::pair<uint32_t, uint32_t> GuiSize() const;
  // Embeds the editor in the host's window (an X11 window id under CLAP_WINDOW_API_X11) and
  // shows it.
  bool GuiAttach(const char* windowApi, uint64_t parent);
  void GuiDestroy();
  // Answers the editor's request for a new size: true when the host window took it.
  void OnGuiResizeRequest(std::function<bool(uint32_t, uint32_t)> handler) { mResizeHandler = std::move(handler); }
  // Fires the timers the plug-in registered whose period has passed.
  void RunDueTimers();

private:
  template <typename Extension>
  const Extension* PluginExtension(const char* id) const
  {
    return static_cast<const Extension*>(mPlugin->get_extension(mPlugin, id));
  }
  static ClapPlugin* Self(const clap_host_t* host) { return static_cast<ClapPlugin*>(host->host_data); }
  static const void* HostExtension(const clap_host_t* host, const char* id);
  const clap_plugin_gui_t* Gui() const;
  void StartProcessing();
  clap_process_status ProcessList(const float* const* inputs, float* const* outputs, uint32_t frames,
                                  const InputEvents& events);
  static bool SendEvent(const clap_output_events_t* list, const clap_event_header_t* event);

  struct Timer
  {
    clap_id id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
  };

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

  std::function<void(const OutputEvent&)> mOutputHandler;
  std::function<bool(uint32_t, uint32_t)> mResizeHandler;
  std::vector<Timer> mTimers;
  clap_id mNextTimer = 1;
};

} // namespace claphost

// One LV2 plug-in instance found by URI through lilv, with every port connected: audio to
// planar float buffers, control inputs to values the host owns (their defaults until set),
// control outputs (the latency among them) to values the host reads, atom inputs to an empty
// sequence and atom outputs to a buffer of the promised size, CV ports to silence.
#pragma once

#include "Lv2Features.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2host {

// lilv's world with every bundle on LV2_PATH (or the default paths) loaded, or only the
// given bundle folders.
class Lv2World
{
public:
  Lv2World();
  explicit Lv2World(const std::vector<std::string>& bundleDirs);
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* Get() const { return mWorld; }
  const LilvPlugin* Find(const std::string& uri) const;

private:
  LilvWorld* mWorld;
};

struct ControlPort
{
  uint32_t index;
  std::string symbol;
  std::string name;
  float minimum, maximum, defaultValue;
};

class Lv2Plugin
{
public:
  // Throws std::runtime_error when the plug-in is missing or refuses to instantiate.
  // nominalBlock: what the host announces as its usual block length (0: maxBlock).
  Lv2Plugin(const Lv2World& world, const std::string& uri, double sampleRate, int maxBlock, int nominalBlock = 0);
  ~Lv2Plugin();
  Lv2Plugin(const Lv2Plugin&) = delete;
  Lv2Plugin& operator=(const Lv2Plugin&) = delete;

  int AudioInputs() const { return static_cast<int>(mAudioIns.size()); }
  int AudioOutputs() const { return static_cast<int>(mAudioOuts.size()); }
  const std::vector<ControlPort>& ControlInputs() const { return mControlIns; }

  // Throws std::invalid_argument for a symbol that names no control input.
  void SetControl(const std::string& symbol, float value);
  // A preset by URI: its port values and, when it carries any, its state.
  void LoadPreset(const std::string& presetUri);
  // Hands the plug-in's state restore the given values as strings, each under the first key
  // whose URI is the name or ends with "#name", ":name" or "/name". Throws std::runtime_error when the plug-in
  // has no state interface or reports a failure.
  void RestoreState(const std::map<std::string, std::string>& values);
  // The plug-in's state save as key URI → value, for string values.
  std::map<std::string, std::string> SaveState();

  void Activate();
  void Deactivate();
  // One block of at most maxBlock frames; buffers are planar, one per audio port.
  void Run(const float* const* inputs, float* const* outputs, int frames);
  // The value of the output port designated as latency, or -1 without one.
  int Latency() const;

private:
  struct AtomPort
  {
    uint32_t index;
    bool input;
    std::vector<uint64_t> buffer; // 64-bit words keep the sequence aligned
  };

  static void SetPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type);
  void PrepareAtomPorts();

  Lv2Features mFeatures;
  LilvWorld* mWorld;
  const LilvPlugin* mPlugin;
  LilvInstance* mInstance = nullptr;
  int mMaxBlock;
  std::vector<uint32_t> mAudioIns, mAudioOuts;
  std::vector<ControlPort> mControlIns;
  std::vector<float> mControlValues;   // by port index
  std::vector<float> mSilence;         // CV inputs
  std::vector<std::vector<float>> mCvOutputs;
  std::vector<AtomPort> mAtomPorts;
  int mLatencyPort = -1;
  bool mActive = false;
  LV2_URID mSequenceType, mChunkType, mStringType;
};

} // namespace lv2host

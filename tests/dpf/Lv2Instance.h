// A minimal LV2 host for the tests: one plug-in from our built bundles, instantiated through
// lilv with the features DPF requires (options, URID map, worker), its ports connected by
// symbol, blocks run, and its state saved and restored as a session would.
#pragma once

#include <lilv/lilv.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Lv2World
{
public:
  // Loads every bundle in `binDir` whose name ends in ".lv2".
  explicit Lv2World(const std::string& binDir);
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* World() const { return mWorld; }
  // nullptr when no loaded bundle holds it.
  const LilvPlugin* Plugin(const std::string& uri) const;

private:
  LilvWorld* mWorld;
};

class Lv2Instance
{
public:
  static constexpr int kMaxBlock = 4096;

  Lv2Instance(const Lv2World& world, const std::string& uri, double sampleRate = 48000.0);
  ~Lv2Instance();
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  bool Valid() const { return mInstance != nullptr; }
  int AudioInputs() const { return static_cast<int>(mAudioIn.size()); }

  // Control input by symbol; the value is read at the start of the next block.
  void SetControl(const std::string& symbol, float value);
  float Control(const std::string& symbol) const;

  void Activate();
  // One block; `inputs` holds one vector per audio input, outputs come back the same way.
  std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& inputs);

  // The state interface, as a host saving and reloading a session calls it: key URI to value.
  std::map<std::string, std::string> SaveState();
  void RestoreState(const std::map<std::string, std::string>& values);

  // Applies a preset from the bundle the way a host does: its state, then its port values.
  bool LoadPreset(const std::string& presetUri);

  struct Features;

private:
  const Lv2World& mWorld;
  const LilvPlugin* mPlugin;
  std::unique_ptr<Features> mFeatures;
  LilvInstance* mInstance = nullptr;
  std::map<std::string, uint32_t> mControlIndex;
  std::vector<float> mControls;
  std::vector<uint32_t> mAudioIn;
  std::vector<uint32_t> mAudioOut;
  std::vector<std::vector<float>> mAudioBuffers;
  std::vector<uint8_t> mEventsIn;
  std::vector<uint8_t> mEventsOut;
  uint32_t mEventsOutIndex = 0;
  bool mHasEventsOut = false;
};

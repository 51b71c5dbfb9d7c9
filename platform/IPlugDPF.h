// The API class of a plug-in built on the DISTRHO Plugin Framework (LV2, VST3, CLAP and the JACK
// standalone): the plug-in class itself is the DPF plug-in. It speaks DPF directly: parameters
// by index with plain values, the host's bypass as a flag, the state chunk as hex text, latency
// and the sample rate as DPF reports them, and factory presets as DPF programs.
//
// Compiled once per DPF plug-in: DPF's class layout follows the DistrhoPluginInfo.h on the
// include path.
#pragma once

#include "DistrhoPlugin.hpp"

#include "BypassDelay.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace iplug {

// What a DPF plug-in's entry point tells its instance: the texts and identifiers only DPF asks
// for.
struct DPFInstanceInfo
{
  const char* label = "";       // DPF's label: letters, digits and underscores
  const char* maker = "";
  const char* description = "";
  const char* license = "";
  int64_t uniqueID = 0;         // the VST3 identifier, four characters
  const char* const* paramSymbols = nullptr; // one per parameter, in index order
};

class IPlugDPF : public DISTRHO::Plugin, public IPlugAPIBase, public IPlugProcessor
{
public:
  // The state chunk (hex under "chunk") and the editor's size (under "editor").
  static constexpr uint32_t kStateCount = 2;

  IPlugDPF(const DPFInstanceInfo& info, const Config& config);

  void SetLatency(int latency) override;

protected:
  // ---- DISTRHO::Plugin: description
  const char* getLabel() const override { return mInfo.label; }
  const char* getDescription() const override { return mInfo.description; }
  const char* getMaker() const override { return mInfo.maker; }
  const char* getLicense() const override { return mInfo.license; }
  uint32_t getVersion() const override;
  int64_t getUniqueId() const override { return mInfo.uniqueID; }
  void initAudioPort(bool input, uint32_t index, DISTRHO::AudioPort& port) override;
  void initParameter(uint32_t index, DISTRHO::Parameter& parameter) override;
  void initProgramName(uint32_t index, DISTRHO::String& programName) override;
  void initState(uint32_t index, DISTRHO::State& state) override;

  // ---- Values. setParameterValue may run on the audio thread (LV2 control ports): it
  // allocates nothing and takes no lock.
  float getParameterValue(uint32_t index) const override;
  void setParameterValue(uint32_t index, float value) override;
  void loadProgram(uint32_t index) override;
  DISTRHO::String getState(const char* key) const override;
  void setState(const char* key, const char* value) override;

  // ---- Processing
  void activate() override;
  void deactivate() override;
  void run(const float** inputs, float** outputs, uint32_t frames) override;
  void bufferSizeChanged(uint32_t newBufferSize) override;
  void sampleRateChanged(double newSampleRate) override;

private:
  // The DPF parameter after the plug-in's own: the host's bypass.
  uint32_t BypassIndex() const { return static_cast<uint32_t>(NParams()); }
  std::vector<uint8_t> SavedChunk() const;

  DPFInstanceInfo mInfo;
  std::atomic<bool> mBypassed{false};
  // Between activate and deactivate: blocks may run, and report the latency.
  std::atomic<bool> mActive{false};
  // LV2 hosts deliver the controls at the start of the first block after activation: the
  // reset that makes the settings hold from the first sample waits until they are in.
  bool mResetPending = true;

  // Emptied at every activation: what came in before it belongs to another stream.
  BypassDelay mBypassDelay;
};

} // namespace iplug

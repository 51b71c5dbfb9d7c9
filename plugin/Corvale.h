// One channel of a console microphone/line preamplifier: stepped gain into a saturating
// amplifier, polarity, a circuit-modelled high-pass and low-pass section, output trim and
// fixed colouring either side of the amplifier.
#pragma once

#include "Config.h"
#include "Parameters.h"
#include "RelaxedAtomic.h"
#include "dsp/PreampChain.h"
#include "platform/IPlugAPI.h"

#include <cstdint>

class Corvale final : public iplug::IPlugAPI
{
public:
  explicit Corvale(const iplug::InstanceInfo& info);

  using iplug::IPluginBase::OnParamChange;
  // May run on any thread while ProcessBlock runs; writes only single relaxed stores.
  void OnParamChange(int paramIdx) override;
  // Audio or initialisation thread; clears the rate changers and snaps the smoothers.
  void OnReset() override;
  // Audio thread. Always reads and writes two channels; no allocation, lock or system call
  // except the latency report when it changes.
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;

  // Words for the switches and the stepped controls, from the parameter table.
  iplug::HostValueWords GetHostValueWords(int paramIdx) const override;

  // The state chunk: the editor's width, height and scale, then the nine values in index order
  // (84 bytes). Saving always succeeds; restoring returns the position after the last value,
  // or -1 when the data ran out.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // The latency the current settings cause, in samples at the host rate: 0, 17, 64 or 81.
  int CurrentLatency() const override;

private:
  // Turns one parameter value into the settings members below.
  void MapParam(int paramIdx, double value);
  // Maps every parameter's default, so an instance that processes before any change has been
  // delivered sounds as its defaults say. Runs as a member initialiser; returns true.
  bool MapDefaults();
  // One consistent read of the members for a block.
  ChainSettings Settings() const;
  // The delay a chain running on `settings` gives the signal: 0, 17, 64 or 81 samples.
  static int LatencyOf(const ChainSettings& settings);

  // Derived from the parameters by MapParam, on whatever thread delivers a change; read by the
  // audio thread once per block.
  RelaxedAtomic<int32_t> mGainFactor;
  RelaxedAtomic<double> mOutputGain;
  RelaxedAtomic<double> mHpfPot;
  RelaxedAtomic<double> mLpfPot;
  RelaxedAtomic<int32_t> mOversampleFactor;
  RelaxedAtomic<int32_t> mPhaseFlip;
  RelaxedAtomic<int32_t> mPreampIn;
  RelaxedAtomic<int32_t> mFilterIn;
  RelaxedAtomic<int32_t> mMicPre;
  bool mDefaultsMapped = MapDefaults();

  PreampChain mChain;
};

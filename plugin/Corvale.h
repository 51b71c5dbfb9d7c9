// One channel of a console microphone/line preamplifier: stepped gain into a saturating
// amplifier, polarity, a circuit-modelled high-pass and low-pass section, output trim and
// fixed colouring either side of the amplifier.
#pragma once

#include "Config.h"
#include "Parameters.h"
#include "RelaxedAtomic.h"
#include "dsp/Biquad.h"
#include "dsp/Halfband.h"
#include "dsp/HighpassNetwork.h"
#include "dsp/LowpassNetwork.h"
#include "dsp/ParamSmoother.h"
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

  // The state chunk: the editor's width, height and scale, then the nine values in index order
  // (84 bytes). Saving always succeeds; restoring returns the position after the last value,
  // or -1 when the data ran out.
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // The latency the current settings cause, in samples at the host rate: 0, 17, 64 or 81.
  int CurrentLatency() const;

private:
  void DesignFilters(double sampleRate);
  // Samples per pass of the staged chain: enough for neighbouring samples to overlap, small
  // enough for the working arrays to stay in L1 on the stack.
  static constexpr int kChunkFrames = 32;
  void ProcessChunk(const iplug::sample* const* inputs, iplug::sample* const* outputs, int start, int n,
                    double driveTarget);

  ParamSmoother mDriveSmoother;
  ParamSmoother mOutputSmoother;
  ParamSmoother mGainSmoother;
  ParamSmoother mLpfSmoother;
  ParamSmoother mHpfSmoother;

  // Derived from the parameters by OnParamChange. They start at what the parameter defaults
  // give, so an instance that processes before any change has been delivered sounds right.
  RelaxedAtomic<int32_t> mGainFactor{10};
  RelaxedAtomic<double> mOutputGain{1.0};
  RelaxedAtomic<double> mHpfPot{0.0};
  RelaxedAtomic<double> mLpfPot{1.0};
  RelaxedAtomic<int32_t> mOversampleFactor{0};
  RelaxedAtomic<int32_t> mPhaseFlip{0};
  RelaxedAtomic<int32_t> mPreampIn{1};
  RelaxedAtomic<int32_t> mFilterIn{0};
  RelaxedAtomic<int32_t> mMicPre{0};
  RelaxedAtomic<int32_t> mOversampleLatency{0};
  RelaxedAtomic<int32_t> mLowpassLatency{0};

  double mAntiDenormal = 1e-15;

  HalfbandFilter mHalfband[2][2];  // [channel][0 interpolation, 1 decimation]
  HalfbandDecimator mLowpassDecimator[2];
  LowpassNetwork mLowpassNet[2];
  HighpassNetwork mHighpassNet[2];
  HighpassNetwork mHighpassFixed[2]; // pot 0: the section's own low cut while it is out

  Biquad mPostBandpass[2];
  Biquad mPreLowShelf[2];
  Biquad mPostLowShelf[2];
  Biquad mPrePeak[2];
  Biquad mPostPeak[2];
  Biquad mPreHighShelf[2];
  Biquad mPostHighShelf[2];
};

// The per-sample chain of one preamp channel pair: input colouring, the amplifier with its
// optional doubled-rate path, polarity, the filter section, output trim and output colouring.
// A value type: it owns every smoother, filter and offset by value and allocates nothing. What
// it does with a block is decided by a ChainSettings value that the caller hands it, so the
// chain knows nothing of parameters, hosts or threads.
//
// The left and right channels run in the two lanes of one SSE2 register through every filter
// (Lanes.h); the saturation's tanh and atan calls stay scalar, one channel at a time.
#pragma once

#include "Biquad.h"
#include "Halfband.h"
#include "HighpassNetwork.h"
#include "LowpassNetwork.h"
#include "ParamSmoother.h"

#include <cstdint>

// What the controls ask of the chain for one block. Integer switches are "on" when non-zero.
struct ChainSettings
{
  int32_t gainFactor;       // drive factor 1 ... 1000
  double outputGain;        // linear output trim
  double hpfPot;            // high-pass pot position, 0 (lowest corner) ... 0.95
  double lpfPot;            // low-pass pot position; exactly 1.0 switches the low-pass out
  int32_t oversampleFactor; // 0 (base rate) or 2
  int32_t phaseFlip;
  int32_t preampIn;         // the amplifier is in the signal path
  int32_t filterIn;         // the adjustable filter section is in the signal path
  int32_t micPre;           // microphone voicing instead of line

  bool Oversampled() const { return oversampleFactor > 0; } // factor 2: one stuffed zero per sample
  bool LowpassOn() const { return lpfPot != 1.0; } // the selector decides, not the gliding pot
};

class PreampChain
{
public:
  PreampChain();

  // Retunes everything that depends on the rate alone: the smoothers' poles and the fixed
  // filters. Cheap when the rate is the one already set, so callers may call it every block.
  void SetSampleRate(double sampleRate);

  // Clears the rate changers and starts every glide at its target, so the next block runs at
  // these settings without a ramp. The other filters' histories run on.
  void Reset(const ChainSettings& settings);

  // One block of two channels. Both channels always run; a mono caller hands in silence as the
  // second input. With frames <= 0 no audio is touched, but the pot glides still take their
  // block's steps.
  void Process(const double* const* inputs, double* const* outputs, int frames, const ChainSettings& settings);

private:
  // Samples per pass of the staged chain: enough for neighbouring samples to overlap, small
  // enough for the working arrays to stay in L1 on the stack.
  static constexpr int kChunkFrames = 32;

  // A network pair with the one-channel designs its lanes came from and what they were
  // designed for, so that a pot that has stopped gliding is not designed again: a design is a
  // fixed function of its rate and pot, so the same inputs give the same coefficients.
  template <typename Pair, typename One>
  struct GlidingNetwork
  {
    Pair pair;
    One design[2];
    double designedRate[2] = {};
    double designedPot[2] = {};
    bool designed[2] = {};
    void Glide(double rate, ParamSmoother& pot, double target);
  };

  // A stage that sat idle still holds the audio of the moment it stopped; run again as it was,
  // it would play that out as a burst. One switched back in starts from silence instead.
  void ClearStagesSwitchedBackIn(const ChainSettings& settings);

  void ProcessChunk(const double* const* inputs, double* const* outputs, int start, int n,
                    const ChainSettings& settings);

  bool mTuned = false;      // SetSampleRate has run
  double mSampleRate = 0.0;
  double mDriveTarget;      // 10^-2, computed once as the drive glide's target

  ParamSmoother mDriveSmoother;
  ParamSmoother mOutputSmoother;
  ParamSmoother mGainSmoother;
  ParamSmoother mLpfSmoother;
  ParamSmoother mHpfSmoother;

  double mAntiDenormal = 1e-15;

  // Which of the stages that run only in some settings ran in the last call. All start idle:
  // their histories are silence until they first run.
  bool mOversamplerRan = false;    // the interpolator and decimator: oversampling on
  bool mLowpassRan = false;        // the low-pass network and its decimator: low-pass selected
  bool mFixedHighpassRan = false;  // the fixed network: filter section out

  StuffingInterpolatorPair mInterpolator; // doubled-rate path: up in front of the shaper
  HalfbandFilterPair mDecimator;    // and down behind it
  HalfbandDecimatorPair mLowpassDecimator;
  GlidingNetwork<LowpassNetworkPair, LowpassNetwork> mLowpassNet;
  GlidingNetwork<HighpassNetworkPair, HighpassNetwork> mHighpassNet;
  HighpassNetworkPair mHighpassFixed; // pot 0: the section's own low cut while it is out

  BiquadPair mPostBandpass;
  BiquadPair mPreLowShelf;
  BiquadPair mPostLowShelf;
  BiquadPair mPrePeak;
  BiquadPair mPostPeak;
  BiquadPair mPreHighShelf;
  BiquadPair mPostHighShelf;
};

// Block processing. Within every stage the left channel runs before the right, and both
// channels always run: the mono layout gets a silent second input.

#include "Corvale.h"
#include "dsp/PreampStage.h"
#include "dsp/ToneChain.h"

#include <cmath>

void Corvale::DesignFilters(double fs)
{
  // The networks model the analogue circuit at twice the host rate, where the low-pass runs.
  // The pots glide two smoother steps per block, the left network one step behind the right.
  const double rate = 2.0 * fs;
  mLowpassNet[0].Design(rate, mLpfSmoother.Process(mLpfPot));
  mLowpassNet[1].Design(rate, mLpfSmoother.Process(mLpfPot));
  mHighpassNet[0].Design(rate, mHpfSmoother.Process(mHpfPot));
  mHighpassNet[1].Design(rate, mHpfSmoother.Process(mHpfPot));
  mHighpassFixed[0].Design(rate, 0.0);
  mHighpassFixed[1].Design(rate, 0.0);

  tone::Design(mPostBandpass, tone::kPostBandpass, fs);
  tone::Design(mPreLowShelf, tone::kPreLowShelf, fs);
  tone::Design(mPostLowShelf, tone::kPostLowShelf, fs);
  tone::Design(mPrePeak, tone::kPrePeak, fs);
  tone::Design(mPostPeak, tone::kPostPeak, fs);
  tone::Design(mPreHighShelf, tone::kPreHighShelf, fs);
  tone::Design(mPostHighShelf, tone::kPostHighShelf, fs);
}

void Corvale::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  const double fs = GetSampleRate();
  mLpfSmoother.SetSampleRate(fs);
  mHpfSmoother.SetSampleRate(fs);
  mOutputSmoother.SetSampleRate(fs);
  mGainSmoother.SetSampleRate(fs);
  mDriveSmoother.SetSampleRate(fs);

  DesignFilters(fs);

  if (nFrames >= 1)
  {
    const double driveTarget = std::pow(10.0, -2.0);
    for (int i = 0; i < nFrames; ++i)
      ProcessSample(inputs, outputs, i, driveTarget);
  }

  const int latency = CurrentLatency();
  if (latency != GetLatency())
    SetLatency(latency);
}

void Corvale::ProcessSample(const iplug::sample* const* inputs, iplug::sample* const* outputs, int i,
                            double driveTarget)
{
  const double k = mDriveSmoother.Process(driveTarget);

  mAntiDenormal = -mAntiDenormal;
  float entry[2];
  for (int c = 0; c < 2; ++c)
    entry[c] = tone::EnterChain(inputs[c][i], mAntiDenormal);

  double pre[2];
  for (int c = 0; c < 2; ++c)
    pre[c] = mPreHighShelf[c].Process(mPrePeak[c].Process(mPreLowShelf[c].Process(entry[c])));

  // Saturation. The doubled-rate path runs first when it is on; the base-rate path always
  // runs, so switching oversampling or the stage itself never meets a cold gain smoother.
  // Each evaluation takes two gain-smoother steps, in the order doubled-rate first sub-sample
  // left, right, second sub-sample left, right, then base rate left, right. The steps do not
  // depend on the signal, so they are taken up front and the filters of both channels and
  // both sub-samples run side by side.
  const int32_t oversampleFactor = mOversampleFactor; // 0 or 2
  const bool mic = mMicPre != 0;
  double os[2] = {0.0, 0.0};
  double gains[12];
  const int evaluations = oversampleFactor > 0 ? 6 : 2;
  for (int e = 0; e < 2 * evaluations; ++e)
    gains[e] = mGainSmoother.Process(static_cast<double>(mGainFactor.load()));
  const double* baseGains = gains + 2 * (evaluations - 2);

  if (oversampleFactor > 0)
  {
    // Interpolation: the sample, then a stuffed zero.
    const HalfbandFilter::Window upWindows[4] = {mHalfband[0][0].Push(pre[0]), mHalfband[1][0].Push(pre[1]),
                                                 mHalfband[0][0].Push(0.0), mHalfband[1][0].Push(0.0)};
    double up[4];
    HalfbandFilter::Outputs(upWindows, up);

    double shapedUp[4];
    for (int n = 0; n < 4; ++n)
      shapedUp[n] = preamp::Shape(up[n], k, true, mic, gains[2 * n], gains[2 * n + 1]);

    // Decimation keeps the output that follows the real sample; the one after the stuffed
    // zero is never used, so only its input is taken in.
    const HalfbandFilter::Window downWindows[2] = {mHalfband[0][1].Push(shapedUp[0]),
                                                   mHalfband[1][1].Push(shapedUp[1])};
    HalfbandFilter::Outputs(downWindows, os);
    mHalfband[0][1].Push(shapedUp[2]);
    mHalfband[1][1].Push(shapedUp[3]);
  }

  double base[2];
  for (int c = 0; c < 2; ++c)
    base[c] = preamp::Shape(pre[c], k, false, mic, baseGains[2 * c], baseGains[2 * c + 1]);

  double pol[2];
  for (int c = 0; c < 2; ++c)
  {
    const double shaped = oversampleFactor != 0 ? os[c] : base[c];
    const double stage = mPreampIn != 0 ? shaped : pre[c];
    pol[c] = mPhaseFlip != 0 ? -stage : stage;
  }

  // Filter section. While it is out, the fixed network stands in for the coupling of the
  // section's own input; the adjustable high-pass always runs so it is warm when switched in.
  const int32_t filterIn = mFilterIn;
  double fixedHp[2];
  for (int c = 0; c < 2; ++c)
    fixedHp[c] = filterIn == 0 ? mHighpassFixed[c].Process(pol[c]) : pol[c];
  double hp[2];
  for (int c = 0; c < 2; ++c)
    hp[c] = mHighpassNet[c].Process(fixedHp[c]);

  // The low-pass path follows the selector at once (the target, not the glide): the network
  // runs at twice the rate on the sample and a stuffed zero, and the decimator brings it back.
  double section[2];
  if (mLpfPot == 1.0)
  {
    section[0] = hp[0];
    section[1] = hp[1];
  }
  else
  {
    double lpReal[2], lpZero[2];
    for (int c = 0; c < 2; ++c)
      lpReal[c] = mLowpassNet[c].Process(hp[c]);
    for (int c = 0; c < 2; ++c)
      lpZero[c] = mLowpassNet[c].Process(0.0);
    const double* const centres[2] = {mLowpassDecimator[0].Push(lpReal[0], lpZero[0]),
                                      mLowpassDecimator[1].Push(lpReal[1], lpZero[1])};
    HalfbandDecimator::Outputs(centres, section);
  }

  double trim[2];
  for (int c = 0; c < 2; ++c)
    trim[c] = mOutputSmoother.Process(mOutputGain) * (filterIn != 0 ? section[c] : fixedHp[c]);

  double post[2];
  for (int c = 0; c < 2; ++c)
    post[c] = mPostBandpass[c].Process(
      mPostHighShelf[c].Process(mPostPeak[c].Process(mPostLowShelf[c].Process(static_cast<float>(trim[c])))));

  // With both sections out the plug-in passes its input untouched, unrounded.
  const bool processed = mPreampIn + mFilterIn != 0;
  for (int c = 0; c < 2; ++c)
    outputs[c][i] = (processed ? post[c] : inputs[c][i]) - mAntiDenormal;
}

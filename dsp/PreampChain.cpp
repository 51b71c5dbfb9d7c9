// The chain runs stage by stage over chunks of a few dozen samples rather than sample by
// sample. Every filter and smoother sees exactly the same sequence of inputs either way, so the
// output is the same to the last bit; what changes is that the long dependency chain through
// one sample (colouring, interpolation, shaper, decimation, networks, colouring) no longer
// stalls the CPU: work from neighbouring samples of the same stage overlaps instead.

#include "PreampChain.h"

#include "PreampStage.h"
#include "ToneChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool SameBits(double a, double b)
{
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

} // namespace

PreampChain::PreampChain()
  : mDriveTarget(std::pow(10.0, -2.0))
{
}

void PreampChain::SetSampleRate(double fs)
{
  if (mTuned && SameBits(fs, mSampleRate))
    return;
  mTuned = true;
  mSampleRate = fs;

  mLpfSmoother.SetSampleRate(fs);
  mHpfSmoother.SetSampleRate(fs);
  mOutputSmoother.SetSampleRate(fs);
  mGainSmoother.SetSampleRate(fs);
  mDriveSmoother.SetSampleRate(fs);

  // The networks model the analogue circuit at twice the host rate, where the low-pass runs.
  mHighpassFixed[0].Design(2.0 * fs, 0.0);
  mHighpassFixed[1].Design(2.0 * fs, 0.0);

  tone::Design(mPostBandpass, tone::kPostBandpass, fs);
  tone::Design(mPreLowShelf, tone::kPreLowShelf, fs);
  tone::Design(mPostLowShelf, tone::kPostLowShelf, fs);
  tone::Design(mPrePeak, tone::kPrePeak, fs);
  tone::Design(mPostPeak, tone::kPostPeak, fs);
  tone::Design(mPreHighShelf, tone::kPreHighShelf, fs);
  tone::Design(mPostHighShelf, tone::kPostHighShelf, fs);
}

void PreampChain::Reset(const ChainSettings& settings)
{
  mLowpassDecimator[0].Reset();
  mLowpassDecimator[1].Reset();
  mHalfband[0][0].Reset();
  mHalfband[1][0].Reset();
  mHalfband[0][1].Reset();
  mHalfband[1][1].Reset();

  // Start every glide at its target, so the first block after a reset has no ramp. The
  // filters' histories are left running.
  mDriveSmoother.Snap(mDriveTarget);
  mOutputSmoother.Snap(settings.outputGain);
  mGainSmoother.Snap(static_cast<double>(settings.gainFactor));
  mHpfSmoother.Snap(settings.hpfPot);
  mLpfSmoother.Snap(settings.lpfPot);
}

void PreampChain::GlideFilters(const ChainSettings& settings)
{
  // The pots glide two smoother steps per block, the left network one step behind the right,
  // so a glide takes a number of blocks rather than a time.
  const double rate = 2.0 * mSampleRate;
  mLowpassNet[0].Design(rate, mLpfSmoother.Process(settings.lpfPot));
  mLowpassNet[1].Design(rate, mLpfSmoother.Process(settings.lpfPot));
  mHighpassNet[0].Design(rate, mHpfSmoother.Process(settings.hpfPot));
  mHighpassNet[1].Design(rate, mHpfSmoother.Process(settings.hpfPot));
}

void PreampChain::Process(const double* const* inputs, double* const* outputs, int frames,
                          const ChainSettings& settings)
{
  GlideFilters(settings);
  for (int start = 0; start < frames; start += kChunkFrames)
    ProcessChunk(inputs, outputs, start, std::min(kChunkFrames, frames - start), settings);
}

void PreampChain::ProcessChunk(const double* const* inputs, double* const* outputs, int start, int n,
                               const ChainSettings& settings)
{
  const bool oversampled = settings.oversampleFactor > 0; // factor 2: one stuffed zero per sample
  const bool mic = settings.micPre != 0;
  const double gainTarget = static_cast<double>(settings.gainFactor);
  const int32_t preampIn = settings.preampIn;
  const int32_t filterIn = settings.filterIn;
  const bool phaseFlip = settings.phaseFlip != 0;
  const bool lowpassOn = settings.lpfPot != 1.0; // decided on the selector, not on the gliding pot
  const double outputGain = settings.outputGain;

  // Control values first: they do not depend on the signal. Each shaper evaluation takes two
  // gain steps, in the order doubled-rate first sub-sample left, right, second sub-sample left,
  // right, then base rate left, right.
  const int gainSteps = oversampled ? 12 : 4;
  double drive[kChunkFrames], offset[kChunkFrames], trimGain[2][kChunkFrames], gains[12][kChunkFrames];
  for (int i = 0; i < n; ++i)
  {
    drive[i] = mDriveSmoother.Process(mDriveTarget);
    mAntiDenormal = -mAntiDenormal;
    offset[i] = mAntiDenormal;
    for (int g = 0; g < gainSteps; ++g)
      gains[g][i] = mGainSmoother.Process(gainTarget);
    trimGain[0][i] = mOutputSmoother.Process(outputGain);
    trimGain[1][i] = mOutputSmoother.Process(outputGain);
  }
  const int baseGains = gainSteps - 4;

  // Entry into single precision and the input colouring.
  double pre[2][kChunkFrames];
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c)
      pre[c][i] = mPreHighShelf[c].Process(
        mPrePeak[c].Process(mPreLowShelf[c].Process(tone::EnterChain(inputs[c][start + i], offset[i]))));

  // The amplifier. The base-rate path always runs, so switching oversampling or the stage
  // itself never meets a cold smoother or filter.
  double shaped[2][kChunkFrames];
  if (oversampled)
  {
    double up[4][kChunkFrames];
    for (int i = 0; i < n; ++i)
    {
      // The sample, then a stuffed zero; the shaper drives with 2x to make up the level.
      const HalfbandFilter::Window windows[4] = {mHalfband[0][0].Push(pre[0][i]), mHalfband[1][0].Push(pre[1][i]),
                                                 mHalfband[0][0].Push(0.0), mHalfband[1][0].Push(0.0)};
      double out[4];
      HalfbandFilter::Outputs(windows, out);
      for (int j = 0; j < 4; ++j)
        up[j][i] = out[j];
    }
    double shapedUp[4][kChunkFrames];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 4; ++j)
        shapedUp[j][i] = preamp::Shape(up[j][i], drive[i], true, mic, gains[2 * j][i], gains[2 * j + 1][i]);
    for (int i = 0; i < n; ++i)
    {
      // Decimation keeps the output that follows the real sample; the one after the stuffed
      // zero would be discarded, so only its input is taken in.
      const HalfbandFilter::Window windows[2] = {mHalfband[0][1].Push(shapedUp[0][i]),
                                                 mHalfband[1][1].Push(shapedUp[1][i])};
      double out[2];
      HalfbandFilter::Outputs(windows, out);
      mHalfband[0][1].Push(shapedUp[2][i]);
      mHalfband[1][1].Push(shapedUp[3][i]);
      shaped[0][i] = out[0];
      shaped[1][i] = out[1];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c)
    {
      const double base =
        preamp::Shape(pre[c][i], drive[i], false, mic, gains[baseGains + 2 * c][i], gains[baseGains + 2 * c + 1][i]);
      if (!oversampled)
        shaped[c][i] = base;
    }

  // Preamp switch, polarity and the filter section. While the section is out, the fixed
  // network stands in for it; the adjustable high-pass always runs so that it is warm when
  // switched in. The low-pass runs at twice the rate, on the sample and then a stuffed zero.
  double fixedHp[2][kChunkFrames], hp[2][kChunkFrames], lowpass[2][2][kChunkFrames];
  for (int i = 0; i < n; ++i)
  {
    for (int c = 0; c < 2; ++c)
    {
      const double stage = preampIn != 0 ? shaped[c][i] : pre[c][i];
      const double pol = phaseFlip ? -stage : stage;
      fixedHp[c][i] = filterIn == 0 ? mHighpassFixed[c].Process(pol) : pol;
    }
    for (int c = 0; c < 2; ++c)
      hp[c][i] = mHighpassNet[c].Process(fixedHp[c][i]);
    if (lowpassOn)
    {
      for (int c = 0; c < 2; ++c)
        lowpass[c][0][i] = mLowpassNet[c].Process(hp[c][i]);
      for (int c = 0; c < 2; ++c)
        lowpass[c][1][i] = mLowpassNet[c].Process(0.0);
    }
  }

  double section[2][kChunkFrames];
  if (lowpassOn)
  {
    // Back to the host rate; the decimator's gain of two makes up for the stuffed zeros.
    for (int i = 0; i < n; ++i)
    {
      const double* const centres[2] = {mLowpassDecimator[0].Push(lowpass[0][0][i], lowpass[0][1][i]),
                                        mLowpassDecimator[1].Push(lowpass[1][0][i], lowpass[1][1][i])};
      double out[2];
      HalfbandDecimator::Outputs(centres, out);
      section[0][i] = out[0];
      section[1][i] = out[1];
    }
  }
  else
  {
    for (int i = 0; i < n; ++i)
    {
      section[0][i] = hp[0][i];
      section[1][i] = hp[1][i];
    }
  }

  // Output trim, output colouring, and the write. With both sections out the plug-in passes
  // its input untouched, unrounded; the chain above has still run so nothing goes cold.
  const bool processed = preampIn + filterIn != 0;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c)
    {
      const double trim = trimGain[c][i] * (filterIn != 0 ? section[c][i] : fixedHp[c][i]);
      const double post = mPostBandpass[c].Process(
        mPostHighShelf[c].Process(mPostPeak[c].Process(mPostLowShelf[c].Process(static_cast<float>(trim)))));
      outputs[c][start + i] = (processed ? post : inputs[c][start + i]) - offset[i];
    }
}

// The chain runs stage by stage over chunks of a few dozen samples rather than sample by
// sample. Every filter and smoother sees exactly the same sequence of inputs either way, so the
// output is the same to the last bit; what changes is that the long dependency chain through
// one sample (colouring, interpolation, shaper, decimation, networks, colouring) no longer
// stalls the CPU: work from neighbouring samples of the same stage overlaps instead.
//
// Work whose result is discarded and which leaves no state behind is not done: the base-rate
// shaper while the doubled-rate path or the bypassed amplifier makes its result unused (its
// gain smoother steps still happen), the decimating half-band's output after a stuffed zero,
// and designs whose inputs have not changed since the last one.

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

// Steps a smoother towards a target that stays fixed for the chunk. A step is a fixed
// function of the state, so once a step leaves the state's bits unchanged every later step
// would too: from then on the value is taken without stepping.
class Glide
{
public:
  Glide(ParamSmoother& smoother, double target) : mSmoother(smoother), mTarget(target) {}
  double Step()
  {
    if (mSettled)
      return mSmoother.z;
    const double before = mSmoother.z;
    const double after = mSmoother.Process(mTarget);
    mSettled = SameBits(before, after);
    return after;
  }

private:
  ParamSmoother& mSmoother;
  double mTarget;
  bool mSettled = false;
};

} // namespace

template <typename Pair, typename One>
void PreampChain::GlidingNetwork<Pair, One>::Glide(double rate, ParamSmoother& pot, double target)
{
  // Two smoother steps per block, the left network one step behind the right, so a glide
  // takes a number of blocks rather than a time.
  bool changed = false;
  for (int c = 0; c < 2; ++c)
  {
    const double value = pot.Process(target);
    if (designed[c] && SameBits(rate, designedRate[c]) && SameBits(value, designedPot[c]))
      continue;
    design[c].Design(rate, value);
    designedRate[c] = rate;
    designedPot[c] = value;
    designed[c] = true;
    changed = true;
  }
  if (changed)
    pair.SetCoefficients(design[0], design[1]);
}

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
  HighpassNetwork fixed;
  fixed.Design(2.0 * fs, 0.0);
  mHighpassFixed.SetCoefficients(fixed, fixed);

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
  mLowpassDecimator.Reset();
  mInterpolator.Reset();
  mDecimator.Reset();

  // Start every glide at its target, so the first block after a reset has no ramp. The
  // filters' histories are left running.
  mDriveSmoother.Snap(mDriveTarget);
  mOutputSmoother.Snap(settings.outputGain);
  mGainSmoother.Snap(static_cast<double>(settings.gainFactor));
  mHpfSmoother.Snap(settings.hpfPot);
  mLpfSmoother.Snap(settings.lpfPot);
}

void PreampChain::Process(const double* const* inputs, double* const* outputs, int frames,
                          const ChainSettings& settings)
{
  const double rate = 2.0 * mSampleRate;
  mLowpassNet.Glide(rate, mLpfSmoother, settings.lpfPot);
  mHighpassNet.Glide(rate, mHpfSmoother, settings.hpfPot);
  for (int start = 0; start < frames; start += kChunkFrames)
    ProcessChunk(inputs, outputs, start, std::min(kChunkFrames, frames - start), settings);
}

void PreampChain::ProcessChunk(const double* const* inputs, double* const* outputs, int start, int n,
                               const ChainSettings& settings)
{
  const bool oversampled = settings.oversampleFactor > 0; // factor 2: one stuffed zero per sample
  const bool mic = settings.micPre != 0;
  const int32_t preampIn = settings.preampIn;
  const int32_t filterIn = settings.filterIn;
  const bool phaseFlip = settings.phaseFlip != 0;
  const bool lowpassOn = settings.lpfPot != 1.0; // decided on the selector, not on the gliding pot

  // Control values first: they do not depend on the signal. Each shaper evaluation takes two
  // gain steps, in the order doubled-rate first sub-sample left, right, second sub-sample left,
  // right, then base rate left, right.
  const int gainSteps = oversampled ? 12 : 4;
  double drive[kChunkFrames], offset[kChunkFrames], trimGain[2][kChunkFrames], gains[12][kChunkFrames];
  {
    Glide driveGlide(mDriveSmoother, mDriveTarget);
    Glide gainGlide(mGainSmoother, static_cast<double>(settings.gainFactor));
    Glide trimGlide(mOutputSmoother, settings.outputGain);
    for (int i = 0; i < n; ++i)
    {
      drive[i] = driveGlide.Step();
      mAntiDenormal = -mAntiDenormal;
      offset[i] = mAntiDenormal;
      for (int g = 0; g < gainSteps; ++g)
        gains[g][i] = gainGlide.Step();
      trimGain[0][i] = trimGlide.Step();
      trimGain[1][i] = trimGlide.Step();
    }
  }

  // Entry into single precision and the input colouring.
  Lanes pre[kChunkFrames];
  for (int i = 0; i < n; ++i)
  {
    const Lanes entry(tone::EnterChain(inputs[0][start + i], offset[i]),
                      tone::EnterChain(inputs[1][start + i], offset[i]));
    pre[i] = mPreHighShelf.Process(mPrePeak.Process(mPreLowShelf.Process(entry)));
  }

  // The amplifier.
  Lanes shaped[kChunkFrames];
  if (oversampled)
  {
    Lanes up[2][kChunkFrames];
    for (int i = 0; i < n; ++i)
    {
      // The sample, then a stuffed zero; the shaper drives with 2x to make up the level.
      mInterpolator.Process(pre[i], up[0][i], up[1][i]);
    }
    Lanes shapedUp[2][kChunkFrames];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 2; ++j)
        shapedUp[j][i] = Lanes(preamp::Shape(up[j][i].Left(), drive[i], true, mic, gains[4 * j][i], gains[4 * j + 1][i]),
                               preamp::Shape(up[j][i].Right(), drive[i], true, mic, gains[4 * j + 2][i], gains[4 * j + 3][i]));
    for (int i = 0; i < n; ++i)
    {
      // Decimation keeps the output that follows the real sample; the one after the stuffed
      // zero would be discarded, so only its input is taken in.
      const HalfbandFilterPair::Window windows[1] = {mDecimator.Push(shapedUp[0][i])};
      Lanes out[1];
      HalfbandFilterPair::Outputs(windows, out);
      mDecimator.Push(shapedUp[1][i]);
      shaped[i] = out[0];
    }
  }
  else if (preampIn != 0)
  {
    // The base rate's shaper is a pure function: when its result is not heard (oversampling
    // takes its place, or the amplifier is out) it leaves nothing behind and is not evaluated.
    for (int i = 0; i < n; ++i)
      shaped[i] = Lanes(preamp::Shape(pre[i].Left(), drive[i], false, mic, gains[0][i], gains[1][i]),
                        preamp::Shape(pre[i].Right(), drive[i], false, mic, gains[2][i], gains[3][i]));
  }

  // Preamp switch, polarity and the filter section. While the section is out, the fixed
  // network stands in for it; the adjustable high-pass always runs so that it is warm when
  // switched in. The low-pass runs at twice the rate, on the sample and then a stuffed zero.
  Lanes fixedHp[kChunkFrames], section[kChunkFrames];
  for (int i = 0; i < n; ++i)
  {
    const Lanes stage = preampIn != 0 ? shaped[i] : pre[i];
    const Lanes pol = phaseFlip ? -stage : stage;
    fixedHp[i] = filterIn == 0 ? mHighpassFixed.Process(pol) : pol;
    section[i] = mHighpassNet.pair.Process(fixedHp[i]);
  }
  if (lowpassOn)
  {
    // Back to the host rate; the decimator's gain of two makes up for the stuffed zeros.
    for (int i = 0; i < n; ++i)
    {
      const Lanes real = mLowpassNet.pair.Process(section[i]);
      const Lanes zero = mLowpassNet.pair.Process(Lanes());
      const Lanes* const centres[1] = {mLowpassDecimator.Push(real, zero)};
      Lanes out[1];
      HalfbandDecimatorPair::Outputs(centres, out);
      section[i] = out[0];
    }
  }

  // Output trim, output colouring, and the write. With both sections out the plug-in passes
  // its input untouched, unrounded; the chain above has still run so nothing goes cold.
  const bool processed = preampIn + filterIn != 0;
  for (int i = 0; i < n; ++i)
  {
    const Lanes trim = Lanes(trimGain[0][i], trimGain[1][i]) * (filterIn != 0 ? section[i] : fixedHp[i]);
    const Lanes post =
      mPostBandpass.Process(mPostHighShelf.Process(mPostPeak.Process(mPostLowShelf.Process(RoundToFloat(trim)))));
    if (processed)
    {
      outputs[0][start + i] = post.Left() - offset[i];
      outputs[1][start + i] = post.Right() - offset[i];
    }
    else
    {
      outputs[0][start + i] = inputs[0][start + i] - offset[i];
      outputs[1][start + i] = inputs[1][start + i] - offset[i];
    }
  }
}

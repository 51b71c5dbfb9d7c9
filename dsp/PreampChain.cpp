// The chain runs stage by stage over chunks of a few dozen samples rather than sample by
// sample. Every filter and smoother sees exactly the same sequence of inputs either way, so the
// output is the same to the last bit; what changes is that the long dependency chain through
// one sample (colouring, interpolation, shaper, decimation, networks, colouring) no longer
// stalls the CPU: work from neighbouring samples of the same stage overlaps instead.
//
// The recursive filters on either side of the amplifier run as software pipelines
// (Pipelined.h): each stage works on an earlier sample than the one before it, so the stages'
// feedback loops overlap rather than queue behind each other. The amplifier's loop stays on its
// own: a tanh or atan call clobbers every SSE register, so filter work placed between the
// shaper's calls has its state saved and reloaded around each call, which was measured slower.
//
// Work whose result is discarded and which leaves no state behind is not done: the base-rate
// shaper while the doubled-rate path or the bypassed amplifier makes its result unused (its
// gain smoother steps still happen), the decimating half-band's output after a stuffed zero,
// the low-pass path's output while the section is out, and designs whose inputs have not
// changed since the last one.

#include "PreampChain.h"

#include "Pipelined.h"
#include "PreampStage.h"
#include "ToneChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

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

void PreampChain::ClearStagesSwitchedBackIn(const ChainSettings& settings)
{
  const bool oversampled = settings.Oversampled();
  const bool lowpassOn = settings.LowpassOn();
  const bool fixedHighpassOn = settings.filterIn == 0;
  if (oversampled && !mOversamplerRan)
  {
    mInterpolator.Reset();
    mDecimator.Reset();
  }
  if (lowpassOn && !mLowpassRan)
  {
    mLowpassNet.pair.ClearHistory();
    mLowpassDecimator.Reset();
  }
  if (fixedHighpassOn && !mFixedHighpassRan)
    mHighpassFixed.ClearHistory();
  mOversamplerRan = oversampled;
  mLowpassRan = lowpassOn;
  mFixedHighpassRan = fixedHighpassOn;
}

void PreampChain::Process(const double* const* inputs, double* const* outputs, int frames,
                          const ChainSettings& settings)
{
  // A call without frames runs no stage, so it neither stops nor restarts one.
  if (frames > 0)
    ClearStagesSwitchedBackIn(settings);
  const double rate = 2.0 * mSampleRate;
  mLowpassNet.Glide(rate, mLpfSmoother, settings.lpfPot);
  mHighpassNet.Glide(rate, mHpfSmoother, settings.hpfPot);
  for (int start = 0; start < frames; start += kChunkFrames)
    ProcessChunk(inputs, outputs, start, std::min(kChunkFrames, frames - start), settings);
}

namespace {

// A smoother whose next step would leave its state's bits as they are has arrived: every later
// step towards the same target would too, so its steps need not be taken.
bool Settled(const ParamSmoother& smoother, double target)
{
  ParamSmoother probe = smoother;
  return SameBits(probe.Process(target), smoother.z);
}

// The base-rate shaper over a chunk, the voicing chosen once rather than per sample.
template <bool Mic>
void ShapeBaseRate(const Lanes* pre, const double* drive, const double* const* gains, int n, Lanes* shaped)
{
  for (int i = 0; i < n; ++i)
    shaped[i] = Lanes(preamp::Shape(pre[i].Left(), drive[i], false, Mic, gains[0][i], gains[1][i]),
                      preamp::Shape(pre[i].Right(), drive[i], false, Mic, gains[2][i], gains[3][i]));
}

template <bool Mic>
void ShapeDoubledRate(const Lanes (*up)[32], const double* drive, const double* const* gains, int n,
                      Lanes (*shapedUp)[32])
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 2; ++j)
      shapedUp[j][i] = Lanes(preamp::Shape(up[j][i].Left(), drive[i], true, Mic, gains[4 * j][i], gains[4 * j + 1][i]),
                             preamp::Shape(up[j][i].Right(), drive[i], true, Mic, gains[4 * j + 2][i], gains[4 * j + 3][i]));
}

// The low-pass network at twice the rate, on the sample and then a stuffed zero, and the way
// back to the host rate; the decimator's gain of two makes up for the stuffed zeros.
struct LowpassAtDoubledRate
{
  LowpassNetworkPair network;
  HalfbandDecimatorPair* decimator;

  // Both network steps into the decimator's line; the centre of the window they complete.
  const Lanes* Advance(Lanes in)
  {
    const Lanes real = network.Process(in);
    const Lanes zero = network.Process(Lanes());
    return decimator->Push(real, zero);
  }

  Lanes Process(Lanes in)
  {
    const Lanes* const centres[1] = {Advance(in)};
    Lanes out[1];
    HalfbandDecimatorPair::Outputs(centres, out);
    return out[0];
  }
};

// While the section is out its networks still run, so that they are warm when it is switched
// in; the stage hands on its own input. The low-pass decimator's sum would go unheard and leaves
// nothing behind, so only its line is fed.
struct WarmHighpass
{
  HighpassNetworkPair highpass;
  Lanes Process(Lanes in)
  {
    highpass.Process(in);
    return in;
  }
};

struct WarmHighpassLowpass
{
  HighpassNetworkPair highpass;
  LowpassAtDoubledRate lowpass;
  Lanes Process(Lanes in)
  {
    lowpass.Advance(highpass.Process(in));
    return in;
  }
};

// The output trim, rounded to single precision as the colouring sections take their samples,
// and the first of them.
struct TrimmedSection
{
  BiquadPair section;
  const Lanes* trim;
  Lanes Process(int i, Lanes in) { return section.Process(RoundToFloat(trim[i] * in)); }
};

} // namespace

void PreampChain::ProcessChunk(const double* const* inputs, double* const* outputs, int start, int n,
                               const ChainSettings& settings)
{
  static_assert(kChunkFrames == 32, "the shaper helpers take rows of 32");
  const bool oversampled = settings.Oversampled();
  const bool mic = settings.micPre != 0;
  const int32_t preampIn = settings.preampIn;
  const int32_t filterIn = settings.filterIn;
  const bool lowpassOn = settings.LowpassOn();

  // Control values first: they do not depend on the signal. Each shaper evaluation takes two
  // gain steps, in the order doubled-rate first sub-sample left, right, second sub-sample left,
  // right, then base rate left, right. A glide that has arrived gives the same value for every
  // step, so one row serves all of its steps.
  const double gainTarget = static_cast<double>(settings.gainFactor);
  const int gainSteps = oversampled ? 12 : 4;
  double drive[kChunkFrames], gainRows[12][kChunkFrames];
  Lanes trim[kChunkFrames];
  const double* gains[12];
  if (Settled(mDriveSmoother, mDriveTarget))
    std::fill(drive, drive + n, mDriveSmoother.z);
  else
  {
    Glide glide(mDriveSmoother, mDriveTarget);
    for (int i = 0; i < n; ++i)
      drive[i] = glide.Step();
  }
  if (Settled(mGainSmoother, gainTarget))
  {
    std::fill(gainRows[0], gainRows[0] + n, mGainSmoother.z);
    std::fill(gains, gains + 12, gainRows[0]);
  }
  else
  {
    Glide glide(mGainSmoother, gainTarget);
    for (int i = 0; i < n; ++i)
      for (int g = 0; g < gainSteps; ++g)
        gainRows[g][i] = glide.Step();
    for (int g = 0; g < 12; ++g)
      gains[g] = gainRows[g];
  }
  if (Settled(mOutputSmoother, settings.outputGain))
    std::fill(trim, trim + n, Lanes(mOutputSmoother.z));
  else
  {
    Glide glide(mOutputSmoother, settings.outputGain);
    for (int i = 0; i < n; ++i)
    {
      const double left = glide.Step();
      trim[i] = Lanes(left, glide.Step());
    }
  }

  // The offset, the entry into single precision and the input colouring.
  Lanes offset[kChunkFrames], pre[kChunkFrames];
  {
    Lanes antiDenormal(mAntiDenormal);
    for (int i = 0; i < n; ++i)
    {
      antiDenormal = -antiDenormal;
      offset[i] = antiDenormal;
    }
    mAntiDenormal = antiDenormal.Left();
    std::tuple<BiquadPair, BiquadPair, BiquadPair> sections = {mPreLowShelf, mPrePeak, mPreHighShelf};
    const double* left = inputs[0] + start;
    const double* right = inputs[1] + start;
    RunPipelined(
      n, sections, [&](int i) { return tone::EnterChain(Lanes(left[i], right[i]), offset[i]); },
      [&](int i, Lanes out) { pre[i] = out; });
    std::tie(mPreLowShelf, mPrePeak, mPreHighShelf) = sections;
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
    if (mic)
      ShapeDoubledRate<true>(up, drive, gains, n, shapedUp);
    else
      ShapeDoubledRate<false>(up, drive, gains, n, shapedUp);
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
    if (mic)
      ShapeBaseRate<true>(pre, drive, gains, n, shaped);
    else
      ShapeBaseRate<false>(pre, drive, gains, n, shaped);
  }

  // Preamp switch, polarity, the filter section, output trim, output colouring and the write:
  // one pipeline, whose first stages depend on how the section is switched. While the section
  // is out, the fixed network stands in for it and the adjustable networks run unheard. With
  // both sections out the plug-in passes its input untouched, unrounded; the chain has still run
  // so nothing goes cold.
  const Lanes* stage = preampIn != 0 ? shaped : pre;
  const __m128d polarity = _mm_set1_pd(settings.phaseFlip != 0 ? -0.0 : 0.0); // the sign bit, or nothing
  const auto source = [&](int i) { return Lanes(_mm_xor_pd(stage[i].v, polarity)); };
  double* left = outputs[0] + start;
  double* right = outputs[1] + start;
  const double* inLeft = inputs[0] + start;
  const double* inRight = inputs[1] + start;
  const auto store = [&](int i, Lanes out) {
    left[i] = out.Left();
    right[i] = out.Right();
  };
  const auto write = [&](int i, Lanes post) { store(i, post - offset[i]); };
  const auto passInput = [&](int i, Lanes) { store(i, Lanes(inLeft[i], inRight[i]) - offset[i]); };
  // Runs the filter stages given, then the output stages; hands back the filter stages.
  const auto run = [&](auto sink, auto... filters) {
    auto stages = std::make_tuple(filters..., TrimmedSection{mPostLowShelf, trim}, mPostPeak, mPostHighShelf,
                                  mPostBandpass);
    RunPipelined(n, stages, source, sink);
    constexpr size_t f = sizeof...(filters);
    mPostLowShelf = std::get<f>(stages).section;
    mPostPeak = std::get<f + 1>(stages);
    mPostHighShelf = std::get<f + 2>(stages);
    mPostBandpass = std::get<f + 3>(stages);
    return stages;
  };
  const auto lowpass = [this] { return LowpassAtDoubledRate{mLowpassNet.pair, &mLowpassDecimator}; };
  if (filterIn != 0)
  {
    if (lowpassOn)
    {
      const auto stages = run(write, mHighpassNet.pair, lowpass());
      mHighpassNet.pair = std::get<0>(stages);
      mLowpassNet.pair = std::get<1>(stages).network;
    }
    else
      mHighpassNet.pair = std::get<0>(run(write, mHighpassNet.pair));
  }
  else
  {
    const auto runOut = [&](auto sink) {
      if (lowpassOn)
      {
        const auto stages = run(sink, mHighpassFixed, WarmHighpassLowpass{mHighpassNet.pair, lowpass()});
        mHighpassFixed = std::get<0>(stages);
        mHighpassNet.pair = std::get<1>(stages).highpass;
        mLowpassNet.pair = std::get<1>(stages).lowpass.network;
      }
      else
      {
        const auto stages = run(sink, mHighpassFixed, WarmHighpass{mHighpassNet.pair});
        mHighpassFixed = std::get<0>(stages);
        mHighpassNet.pair = std::get<1>(stages).highpass;
      }
    };
    if (preampIn != 0)
      runOut(write);
    else
      runOut(passInput);
  }
}

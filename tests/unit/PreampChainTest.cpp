// PreampChain against a plain sample-by-sample chain written here from the one-channel
// primitives, every stage in its documented order, nothing skipped, every filter designed every
// block. The chain may stage, pair channels in lanes, skip work whose result is unused and
// keep designs that would come out the same; its output must not differ by a single bit, also
// across rate changes, resets, gliding pots and switches flipped between blocks.

#include "dsp/PreampChain.h"
#include "ShapeWithGainSmoother.h"
#include "dsp/ToneChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

class PlainChain
{
public:
  // Clears only the rate changers (both half-bands and the lowpass decimator) and snaps the
  // smoothers onto the block's targets. The networks, biquads, offset sign and mRan run on, so a
  // reset mid-stream keeps the rest of the state. The drive snaps to 10^-2 = 0.01, the same
  // constant Process steers it to.
  void Reset(const ChainSettings& s)
  {
    for (int c = 0; c < 2; ++c)
    {
      mLowpassDecimator[c].Reset();
      mHalfband[c][0].Reset();
      mHalfband[c][1].Reset();
    }
    mDrive.Snap(std::pow(10.0, -2.0));
    mOutput.Snap(s.outputGain);
    mGain.Snap(static_cast<double>(s.gainFactor));
    mHpf.Snap(s.hpfPot);
    mLpf.Snap(s.lpfPot);
  }

  // Redesigns every filter on every call, also when nothing changed and also when n is 0. Each pot
  // smoother is stepped once per channel inside its design loop, so the right lane's design uses
  // the glide value one step after the left's.
  void Process(const double* const* in, double* const* out, int n, const ChainSettings& s, double fs)
  {
    // Only a call with frames counts as having run a stage, so switching a stage on and off again
    // in calls with no frames clears nothing.
    if (n > 0)
      ClearStagesSwitchedBackIn(s);
    for (ParamSmoother* smoother : {&mLpf, &mHpf, &mOutput, &mGain, &mDrive})
      smoother->SetSampleRate(fs);
    for (int c = 0; c < 2; ++c)
      mLowpassNet[c].Design(2.0 * fs, mLpf.Process(s.lpfPot));
    for (int c = 0; c < 2; ++c)
      mHighpassNet[c].Design(2.0 * fs, mHpf.Process(s.hpfPot));
    for (int c = 0; c < 2; ++c)
    {
      // The fixed highpass is the network designed with its pot at 0, at the doubled rate like the
      // pot networks.
      mHighpassFixed[c].Design(2.0 * fs, 0.0);
      // Section frequencies are given in Hz and turned into a fraction of the base rate here.
      auto set = [&](Biquad& b, const tone::ColouringSection& x) { b.Set(x.type, x.frequencyHz / fs, x.q, x.gainDb); };
      set(mPostBandpass[c], tone::kPostBandpass);
      set(mPreLowShelf[c], tone::kPreLowShelf);
      set(mPostLowShelf[c], tone::kPostLowShelf);
      set(mPrePeak[c], tone::kPrePeak);
      set(mPostPeak[c], tone::kPostPeak);
      set(mPreHighShelf[c], tone::kPreHighShelf);
      set(mPostHighShelf[c], tone::kPostHighShelf);
    }
    const bool mic = s.micPre != 0;
    const double gain = static_cast<double>(s.gainFactor);
    for (int i = 0; i < n; ++i)
    {
      // The target never changes, so after the Snap in Reset this stays 0.01; it is still stepped
      // once per sample so the smoother's state matches the chain's.
      const double k = mDrive.Process(std::pow(10.0, -2.0));
      // The sign flips before use, so the first sample after construction enters with -1e-15, the
      // next with +1e-15, and so on; the output subtracts the same value again.
      mOffset = -mOffset;
      double pre[2], os[2] = {}, base[2], post[2];
      for (int c = 0; c < 2; ++c)
        pre[c] = mPreHighShelf[c].Process(
          mPrePeak[c].Process(mPreLowShelf[c].Process(tone::EnterChain(in[c][i], mOffset))));
      // Zero stuffing: pass 0 feeds the sample and later passes feed 0. With a factor of 2 each
      // channel's downsampling filter runs twice, but only pass 0's result is kept. With a factor
      // of 0 the loop is skipped and os stays 0.
      for (int j = 0; j < s.oversampleFactor; ++j)
      {
        double up[2], shaped[2];
        for (int c = 0; c < 2; ++c)
          up[c] = mHalfband[c][0].Process(j == 0 ? pre[c] : 0.0);
        for (int c = 0; c < 2; ++c)
          shaped[c] = preamp::Shape(up[c], k, true, mic, mGain, gain);
        for (int c = 0; c < 2; ++c)
        {
          const double down = mHalfband[c][1].Process(shaped[c]);
          if (j == 0)
            os[c] = down;
        }
      }
      // The base-rate shape is computed even when its result is unused, because each Shape call
      // steps the gain smoother twice. With a factor of 2 that is 2 passes x 2 channels x 2 steps
      // + 2 channels x 2 steps = 12 steps per sample.
      for (int c = 0; c < 2; ++c)
        base[c] = preamp::Shape(pre[c], k, false, mic, mGain, gain);
      double fixedHp[2], hp[2], section[2];
      for (int c = 0; c < 2; ++c)
      {
        // Preamp off takes the entry filters' output; preamp on takes the oversampled shape when a
        // factor is set, else the base-rate one.
        const double stage = s.preampIn != 0 ? (s.oversampleFactor != 0 ? os[c] : base[c]) : pre[c];
        const double pol = s.phaseFlip != 0 ? -stage : stage;
        // The fixed highpass runs only with the filter switch off; with it on, the sample passes
        // straight to the pot networks.
        fixedHp[c] = s.filterIn == 0 ? mHighpassFixed[c].Process(pol) : pol;
      }
      // The pot highpass runs on every sample whatever the switches, so its state keeps moving.
      for (int c = 0; c < 2; ++c)
        section[c] = hp[c] = mHighpassNet[c].Process(fixedHp[c]);
      // A lowpass pot at exactly 1.0 skips the lowpass and its decimator, and the section output
      // is the highpass output.
      if (s.lpfPot != 1.0)
      {
        // The lowpass runs at the doubled rate: the real sample, then a stuffed zero, with both
        // outputs folded back to one base-rate sample.
        double real[2], zero[2];
        for (int c = 0; c < 2; ++c)
          real[c] = mLowpassNet[c].Process(hp[c]);
        for (int c = 0; c < 2; ++c)
          zero[c] = mLowpassNet[c].Process(0.0);
        for (int c = 0; c < 2; ++c)
          section[c] = mLowpassDecimator[c].Process(real[c], zero[c]);
      }
      for (int c = 0; c < 2; ++c)
      {
        // The output smoother is stepped inside the channel loop, so twice per sample. The trimmed
        // value is rounded to float before the post sections.
        const double trim = mOutput.Process(s.outputGain) * (s.filterIn != 0 ? section[c] : fixedHp[c]);
        post[c] = mPostBandpass[c].Process(mPostHighShelf[c].Process(
          mPostPeak[c].Process(mPostLowShelf[c].Process(static_cast<float>(trim)))));
      }
      // With both the preamp and filter switches at 0, the raw input passes, still minus the
      // offset.
      for (int c = 0; c < 2; ++c)
        out[c][i] = (s.preampIn + s.filterIn != 0 ? post[c] : in[c][i]) - mOffset;
    }
  }

private:
  // A stage that runs only in some settings starts from silence when it runs again.
  void ClearStagesSwitchedBackIn(const ChainSettings& s)
  {
    // Order: half-bands, lowpass with its decimator, fixed highpass.
    const bool running[3] = {s.oversampleFactor != 0, s.lpfPot != 1.0, s.filterIn == 0};
    for (int c = 0; c < 2; ++c)
    {
      if (running[0] && !mRan[0])
      {
        mHalfband[c][0].Reset();
        mHalfband[c][1].Reset();
      }
      if (running[1] && !mRan[1])
      {
        mLowpassNet[c].ClearHistory();
        mLowpassDecimator[c].Reset();
      }
      if (running[2] && !mRan[2])
        mHighpassFixed[c].ClearHistory();
    }
    // Remembered for the next call that has frames.
    std::copy(running, running + 3, mRan);
  }

  // Starts false, so the first call with frames clears every stage that runs.
  bool mRan[3] = {};
  ParamSmoother mDrive, mOutput, mGain, mLpf, mHpf;
  double mOffset = 1e-15;
  HalfbandFilter mHalfband[2][2];
  HalfbandDecimator mLowpassDecimator[2];
  LowpassNetwork mLowpassNet[2];
  HighpassNetwork mHighpassNet[2], mHighpassFixed[2];
  Biquad mPostBandpass[2], mPreLowShelf[2], mPostLowShelf[2], mPrePeak[2], mPostPeak[2], mPreHighShelf[2],
    mPostHighShelf[2];
};

constexpr ChainSettings kDefaults = {10, 1.0, 0.0, 1.0, 0, 0, 1, 0, 0};
constexpr ChainSettings kWorst = {316, 1.0, 0.75, 0.9943, 2, 0, 1, 1, 1};

// One block to run through both chains.
struct Step
{
  int frames;
  ChainSettings settings;
  double rate;
  bool reset; // before the block, with the block's settings
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs both chains through the steps on the same noisy, sometimes silent, sometimes clipping
// input, and reports the first sample whose bits differ.
void ExpectSameBits(const std::vector<Step>& steps)
{
  PlainChain plain;
  PreampChain chain;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  int block = 0;
  for (const Step& step : steps)
  {
    std::vector<double> in[2], plainOut[2], chainOut[2];
    for (int c = 0; c < 2; ++c)
    {
      for (int i = 0; i < step.frames; ++i)
        in[c].push_back(block % 5 == 1 ? 0.0 : (block % 5 == 3 ? 2.5 : 0.4) * noise(random));
      plainOut[c].assign(static_cast<size_t>(step.frames), 0.0);
      chainOut[c].assign(static_cast<size_t>(step.frames), 0.0);
    }
    if (step.reset)
    {
      plain.Reset(step.settings);
      // The chain learns the rate before its reset; the plain chain gets the rate only in Process.
      chain.SetSampleRate(step.rate);
      chain.Reset(step.settings);
    }
    const double* ins[2] = {in[0].data(), in[1].data()};
    double* plainOuts[2] = {plainOut[0].data(), plainOut[1].data()};
    double* chainOuts[2] = {chainOut[0].data(), chainOut[1].data()};
    plain.Process(ins, plainOuts, step.frames, step.settings, step.rate);
    // Set on every block, even when unchanged, as a host may do.
    chain.SetSampleRate(step.rate);
    chain.Process(ins, chainOuts, step.frames, step.settings);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < step.frames; ++i)
        if (!SameBits(plainOut[c][static_cast<size_t>(i)], chainOut[c][static_cast<size_t>(i)]))
        {
          ADD_FAILURE() << "block " << block << " channel " << c << " sample " << i << ": "
                        << plainOut[c][static_cast<size_t>(i)] << " vs " << chainOut[c][static_cast<size_t>(i)];
          // Stops at the first differing sample so a desynchronised state reports once rather than
          // for every later sample.
          return;
        }
    ++block;
  }
}

// Returns a changed copy, so each row starts from an unmodified kDefaults or kWorst.
ChainSettings With(ChainSettings s, void (*change)(ChainSettings&))
{
  change(s);
  return s;
}

TEST(PreampChain, MatchesThePlainChainInSteadySettings)
{
  const ChainSettings rows[] = {
    kDefaults,
    kWorst,
    With(kWorst, [](ChainSettings& s) { s.micPre = 0; s.phaseFlip = 1; s.lpfPot = 0.97; }),
    With(kWorst, [](ChainSettings& s) { s.preampIn = 0; }),
    With(kWorst, [](ChainSettings& s) { s.preampIn = 0; s.filterIn = 0; }),
    With(kDefaults, [](ChainSettings& s) { s.preampIn = 0; s.filterIn = 1; s.hpfPot = 0.95; }),
    With(kDefaults, [](ChainSettings& s) { s.micPre = 1; s.gainFactor = 1000; s.outputGain = 0.25; }),
  };
  for (const ChainSettings& settings : rows)
  {
    SCOPED_TRACE(testing::Message() << "gain " << settings.gainFactor << " oversampling "
                                    << settings.oversampleFactor << " preamp " << settings.preampIn
                                    << " filter " << settings.filterIn << " mic " << settings.micPre);
    // Past 64 samples of oversampling, so the interpolator's settled run is exercised too.
    std::vector<Step> steps(12, Step{67, settings, 48000.0, false});
    // Only the first block resets; the other eleven run on with steady settings.
    steps[0].reset = true;
    ExpectSameBits(steps);
  }
}

TEST(PreampChain, MatchesThePlainChainThroughChangesBetweenBlocks)
{
  std::vector<Step> steps;
  ChainSettings s = kDefaults;
  steps.push_back({64, s, 48000.0, true});
  s = kWorst; // glides start: gain, pots
  steps.push_back({64, s, 48000.0, false});
  steps.push_back({1, s, 48000.0, false});
  steps.push_back({0, s, 48000.0, false}); // an empty block still steps the pot glides
  steps.push_back({200, s, 44100.0, false}); // a new rate mid-glide: everything retuned
  s.oversampleFactor = 0;
  steps.push_back({33, s, 44100.0, false});
  s.oversampleFactor = 2; // the half-bands start again from silence
  steps.push_back({150, s, 44100.0, false});
  // Both chains reset here at the new rate with the block's settings.
  steps.push_back({90, s, 96000.0, true}); // reset clears the rate changers, not the rest
  s.lpfPot = 1.0;
  s.hpfPot = 0.0;
  steps.push_back({77, s, 96000.0, false});
  s.lpfPot = 0.988;
  s.outputGain = 3.9;
  s.preampIn = 0;
  steps.push_back({129, s, 96000.0, false});
  s.preampIn = 1;
  s.micPre = 0;
  s.gainFactor = 1;
  steps.push_back({500, s, 48000.0, false});
  steps.push_back({31, s, 48000.0, false});
  s.filterIn = 0;
  s.phaseFlip = 1;
  steps.push_back({64, s, 48000.0, false});
  s.oversampleFactor = 0;
  s.preampIn = 0;
  steps.push_back({64, s, 48000.0, false});
  s.oversampleFactor = 2; // on and off again in calls without frames: nothing ran, nothing stopped
  steps.push_back({0, s, 48000.0, false});
  s.oversampleFactor = 0;
  steps.push_back({0, s, 48000.0, false});
  steps.push_back({40, s, 48000.0, false});
  ExpectSameBits(steps);
}

TEST(StuffingInterpolator, GivesTheOutputsOfTwoFilterCalls)
{
  // Through a settled run, a reset that clears it, and long enough after to settle again.
  StuffingInterpolator stuffed;
  HalfbandFilter plain;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (int i = 0; i < 400; ++i)
  {
    // Reset twice in a row at 150 and 151, so a reset is also checked straight after another
    // reset.
    if (i == 150 || i == 151 || i == 300)
    {
      stuffed.Reset();
      plain.Reset();
    }
    // The first 10 samples of every 50 are silent, so the filter state also settles on zeros.
    const double x = i % 50 < 10 ? 0.0 : noise(random);
    double first, second;
    stuffed.Process(x, first, second);
    const double expectedFirst = plain.Process(x);
    const double expectedSecond = plain.Process(0.0);
    ASSERT_TRUE(SameBits(first, expectedFirst)) << "sample " << i;
    ASSERT_TRUE(SameBits(second, expectedSecond)) << "sample " << i;
  }
}

} // namespace

// The chain's transfer behaviour as a whole: its small-signal frequency response against the
// product of its sections' designs, how the two channels and the smoothers share out their
// steps while something glides, and what a reset clears.

#include "PluginHarness.h"
#include "dsp/Biquad.h"
#include "dsp/HighpassNetwork.h"
#include "dsp/LowpassNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace testutil;

namespace {

constexpr double kFs = 48000.0;

// |sum h[n] e^{-j 2 pi f n / fs}|: the magnitude of a measured impulse response at f Hz.
double MeasuredMagnitude(const std::vector<double>& h, double hz, double fs)
{
  const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / fs);
  std::complex<double> sum = 0.0, p = 1.0;
  for (size_t n = 0; n < h.size(); ++n)
  {
    sum += h[n] * p;
    if (n % 1024 == 1023) // keep the rotating phasor on the unit circle
      p = std::polar(1.0, -2.0 * kPi * hz / fs * static_cast<double>(n + 1));
    else
      p *= step;
  }
  return std::abs(sum);
}

// The sections are designed for the host rate fs and evaluated at f Hz.
double SectionMagnitude(int type, double hz, double q, double gainDb, double f, double fs)
{
  const Biquad b(type, hz / fs, q, gainDb);
  return Magnitude({b.b0, b.b1, b.b2}, {1.0, b.a1, b.a2}, f / fs);
}

// The fixed colouring either side of the amplifier, from its design settings.
double ColouringMagnitude(double f, double fs)
{
  const double in = SectionMagnitude(kBiquadLowShelf, 100, 0.8, -3.0, f, fs) *
                    SectionMagnitude(kBiquadPeak, 850, 0.28, 2.0, f, fs) *
                    SectionMagnitude(kBiquadHighShelf, 4030, 0.28, -1.5, f, fs);
  const double out = SectionMagnitude(kBiquadLowShelf, 110, 0.8, 3.1, f, fs) *
                     SectionMagnitude(kBiquadPeak, 830, 0.28, -1.7, f, fs) *
                     SectionMagnitude(kBiquadHighShelf, 4000, 0.28, 1.7, f, fs) *
                     SectionMagnitude(kBiquadBandpass, 5000, 0.0004, 0.0, f, fs);
  return in * out;
}

double HighpassMagnitude(double pot, double f, double fs)
{
  HighpassNetwork n;
  n.Design(2.0 * fs, pot);
  return Magnitude({n.b0, n.b1, n.b2, n.b3}, {n.a0, n.a1, n.a2, n.a3}, f / fs);
}

// The low-pass runs at twice the rate; its decimator's passband is flat to 1.7e-5 here.
double LowpassMagnitude(double pot, double f, double fs)
{
  LowpassNetwork n;
  n.Design(2.0 * fs, pot);
  return Magnitude({n.b0, n.b1, n.b2}, {n.a0, n.a1, n.a2}, f / (2.0 * fs));
}

struct ResponseRow
{
  const char* what;
  Settings settings;
  bool filterIn;
  double hpfPot;   // adjustable high-pass (filter section in) ...
  double lpfPot;   // ... and low-pass, 1 for off
  double trimDb;
  bool everyRate; // also checked at 44.1 and 96 kHz
};

TEST(CorvaleResponse, SmallSignalResponseIsTheProductOfItsSections)
{
  // Small enough that the amplifier is linear to 1e-5 at these gains.
  const double amplitude[2] = {1e-3, 0.5e-3};
  const ResponseRow rows[] = {
    {"amplifier only", {}, false, 0.0, 1.0, 0.0, false},
    {"amplifier, selectors set but the section out", {{corvale::kHpf, 4}, {corvale::kLpf, 4}}, false, 0.0, 1.0, 0.0, false},
    {"amplifier oversampled, trim", {{corvale::kOversampling, 1}, {corvale::kOutput, -7.5}}, false, 0.0, 1.0, -7.5, true},
    {"filters only, 45 Hz, 8 kHz",
     {{corvale::kPreampBypass, 0}, {corvale::kFilterBypass, 1}, {corvale::kHpf, 1}, {corvale::kLpf, 1}}, true, 0.6, 0.9992, 0.0, false},
    {"both, 70 Hz, 6 kHz, microphone voicing",
     {{corvale::kFilterBypass, 1}, {corvale::kHpf, 2}, {corvale::kLpf, 2}, {corvale::kMicPre, 1}}, true, 0.75, 0.9943, 0.0, false},
    {"both, 160 Hz, 4 kHz, oversampled, trim",
     {{corvale::kFilterBypass, 1}, {corvale::kHpf, 3}, {corvale::kLpf, 3}, {corvale::kOversampling, 1}, {corvale::kOutput, 12}},
     true, 0.9, 0.988, 12.0, true},
    {"both, 360 Hz, 2 kHz", {{corvale::kFilterBypass, 1}, {corvale::kHpf, 4}, {corvale::kLpf, 4}}, true, 0.95, 0.97, 0.0, false},
    {"both, low-pass off", {{corvale::kFilterBypass, 1}, {corvale::kHpf, 2}, {corvale::kGain, 12}}, true, 0.75, 1.0, 0.0, false},
  };
  const double freqs[] = {20, 45, 100, 360, 1000, 2500, 4000, 8000, 12000, 16000};

  for (double fs : {48000.0, 44100.0, 96000.0})
    for (const ResponseRow& row : rows)
    {
      if (fs != 48000.0 && !row.everyRate)
        continue;
      SCOPED_TRACE(::testing::Message() << row.what << " at " << fs << " Hz");
      // One second: long enough for the slowest section (the 2 Hz corner) to have died away.
      Stereo in = Both(Constant(static_cast<size_t>(fs), 0.0));
      in.l[0] = amplitude[0];
      in.r[0] = amplitude[1];
      Plugin p(row.settings, fs);
      const Stereo y = p.Render(in, 1024);
      for (double f : freqs)
      {
        double expected = ColouringMagnitude(f, fs) * std::pow(10.0, row.trimDb / 20.0);
        if (row.filterIn)
        {
          expected *= HighpassMagnitude(row.hpfPot, f, fs);
          if (row.lpfPot != 1.0)
            expected *= LowpassMagnitude(row.lpfPot, f, fs);
        }
        else
        {
          expected *= HighpassMagnitude(0.0, f, fs); // the section's own coupling while it is out
        }
        EXPECT_NEAR(Db(MeasuredMagnitude(y.l, f, fs) / amplitude[0]), Db(expected), 0.005) << "left, " << f << " Hz";
        EXPECT_NEAR(Db(MeasuredMagnitude(y.r, f, fs) / amplitude[1]), Db(expected), 0.005) << "right, " << f << " Hz";
      }
    }
}

TEST(CorvaleResponse, SelectorsAreNotHeardWhileTheFilterSectionIsOut)
{
  const Stereo in = TestSignal(3000);
  Plugin plain, selected({{corvale::kHpf, 4}, {corvale::kLpf, 3}});
  const Stereo a = plain.Render(in), b = selected.Render(in);
  EXPECT_EQ(FirstDifference(a.l, b.l), -1);
  EXPECT_EQ(FirstDifference(a.r, b.r), -1);
  EXPECT_EQ(selected->GetLatency(), 0);
}

// ---------------------------------------------------------------------------------------------
// Sharing of the smoothers between the channels

TEST(CorvaleGlides, RightChannelRunsOneSmootherStepAheadOfTheLeft)
{
  // With the same signal on both channels, the outputs match at rest. While a pot, the trim or
  // the gain glides, each channel takes its own steps (left first), so they differ until the
  // glide is over.
  const Settings base = {{corvale::kFilterBypass, 1}, {corvale::kLpf, 1}, {corvale::kGain, 4}};
  const Setting changes[] = {{corvale::kHpf, 4}, {corvale::kLpf, 4}, {corvale::kOutput, -12}, {corvale::kGain, 12}};
  const Stereo in = Both(TestSignal(2048).l);
  {
    Plugin rest(base);
    const Stereo y = rest.Render(in, 256);
    ASSERT_EQ(FirstDifference(y.l, y.r), -1) << "identical channels at rest";
  }
  for (const Setting& change : changes)
  {
    Plugin p(base);
    p.Apply(change.param, change.value);
    const Stereo y = p.Render(in, 256);
    EXPECT_NE(FirstDifference(y.l, y.r), -1) << "param " << change.param;
  }
}

TEST(CorvaleGlides, AGainChangeBrieflyScalesSmallSignals)
{
  // The shaper drives with the newer of its two gain steps and scales back with the older one,
  // so while the gain rises a small signal leaves the stage louder, by up to g2 / g1.
  const Stereo in = Both(Sine(1024, 1000.0, 1e-4, kFs, kPi / 2.0)); // at its peak from the start
  Plugin gliding({{corvale::kGain, 0}}), settled({{corvale::kGain, 12}});
  gliding.Apply(corvale::kGain, 12);
  const Stereo a = gliding.Render(in), b = settled.Render(in);
  const double level = MaxAbs(b.l);
  double early = 0.0, late = 0.0;
  for (size_t i = 0; i < 64; ++i)
    early = std::max(early, std::fabs(a.l[i] - b.l[i]));
  for (size_t i = 512; i < a.size(); ++i)
    late = std::max(late, std::fabs(a.l[i] - b.l[i]));
  EXPECT_GT(early, 0.3 * level);
  // What remains later is the slow colouring's memory of the swell, not the swell itself.
  EXPECT_LT(late, 0.01 * level);
}

// ---------------------------------------------------------------------------------------------
// What the selectors switch at once, and what a reset clears

size_t PeakIndex(const std::vector<double>& y, size_t from, size_t to)
{
  size_t peak = from;
  for (size_t i = from; i < to; ++i)
    if (std::fabs(y[i]) > std::fabs(y[peak]))
      peak = i;
  return peak;
}

TEST(CorvaleLowpassSwitch, TakesEffectAtOnceWhileThePotStillGlides)
{
  const Settings section = {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}};
  std::vector<double> impulse(600, 0.0);
  impulse[300] = 0.5;
  for (const auto& [from, to] : {std::pair<int, int>{0, 1}, std::pair<int, int>{1, 0}})
  {
    Plugin p(With(section, {{corvale::kLpf, static_cast<double>(from)}}));
    p.Render(Both(Constant(300, 0.0)), 300);
    p.Apply(corvale::kLpf, to); // no reset: the pot glides, the path switches now
    const Stereo y = p.Render(Both(impulse), 600);
    const size_t expectedDelay = to == 0 ? 0 : 17;
    EXPECT_EQ(PeakIndex(y.l, 250, 400), 300 + expectedDelay) << from << " -> " << to;
    EXPECT_EQ(PeakIndex(y.r, 250, 400), 300 + expectedDelay) << from << " -> " << to;
    EXPECT_EQ(p->GetLatency(), static_cast<int>(expectedDelay));
  }
}

TEST(CorvaleReset, ForgetsWhatTheRateChangersHeld)
{
  // A loud tone stopped abruptly: without a reset the half-bands (64 samples) or the low-pass
  // decimator (16 samples) still hold it and play it out; after a reset only the slowly
  // decaying ringing of the colouring and the networks is left.
  struct Case
  {
    const char* what;
    Settings settings;
    size_t window;
  };
  const Case cases[] = {
    {"oversampling half-bands", {{corvale::kOversampling, 1}}, 64},
    {"low-pass decimators", {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}, {corvale::kLpf, 1}}, 16},
  };
  for (const Case& c : cases)
  {
    Plugin kept(c.settings), reset(c.settings);
    const Stereo loud = {Sine(2000, 3000.0, 0.5), Sine(2000, 2500.0, 0.5)};
    kept.Render(loud);
    reset.Render(loud);
    reset->OnReset();
    const Stereo silence = Both(Constant(200, 0.0));
    const Stereo yKept = kept.Render(silence), yReset = reset.Render(silence);
    for (int ch = 0; ch < 2; ++ch)
    {
      const std::vector<double>& k = ch == 0 ? yKept.l : yKept.r;
      const std::vector<double>& r = ch == 0 ? yReset.l : yReset.r;
      EXPECT_GT(MaxAbs(k, 0, c.window), 0.1) << c.what << " channel " << ch << ": the held tone plays out";
      EXPECT_LT(MaxAbs(r, 0, c.window), 0.2 * MaxAbs(k, 0, c.window)) << c.what << " channel " << ch;
    }
  }
}

TEST(CorvaleSectionSwitchedBackIn, StartsFromSilence)
{
  // A stage that runs only in some settings is switched out during loud material and back in
  // a second into silence. Held as it was, it would play out the audio of the moment it
  // stopped (peaks near 0.5 for the half-bands, 0.36 for the low-pass); started from silence,
  // only the long-decayed ringing of the stages that kept running is left.
  struct Case
  {
    const char* what;
    Settings in, out;
  };
  const Settings section = {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}};
  const Case cases[] = {
    {"oversampling", {{corvale::kOversampling, 1}}, {{corvale::kOversampling, 0}}},
    {"low-pass", With(section, {{corvale::kLpf, 4}}), With(section, {{corvale::kLpf, 0}})},
    {"fixed high-pass while the section is out", {{corvale::kFilterBypass, 0}}, {{corvale::kFilterBypass, 1}}},
  };
  const Stereo loud = {Sine(4800, 3000.0, 0.5), Sine(4800, 2500.0, 0.5)};
  for (const Case& c : cases)
  {
    Plugin p(c.in);
    p.Render(loud);
    p.Apply(c.out);
    p.Render(loud); // still loud when the stage stops
    p.Render(Both(Constant(48000, 0.0)));
    const double settled = MaxAbs(p.Render(Both(Constant(256, 0.0))).l, 0, 256);
    p.Apply(c.in);
    const Stereo y = p.Render(Both(Constant(256, 0.0)));
    EXPECT_LT(std::max(MaxAbs(y.l, 0, 256), MaxAbs(y.r, 0, 256)), 1e-6) << c.what << " (before: " << settled << ")";
  }
}

} // namespace

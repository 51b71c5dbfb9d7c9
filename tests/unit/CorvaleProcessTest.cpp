// The per-sample chain as a host hears it: the full-bypass row, polarity, DC blocking, the
// single-precision entry, mono against stereo, resets, empty blocks, bad input samples, block
// splitting and repeatability.

#include "PluginHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace testutil;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The offset in force on the i-th sample since construction: it is negated before every
// sample, starting from +1e-15, so the first sample uses -1e-15.
double OffsetAt(size_t i) { return i % 2 == 0 ? -1e-15 : 1e-15; }

const Settings kFullBypass = {{corvale::kPreampBypass, 0}, {corvale::kFilterBypass, 0}};

// The three rows that process, plus richer variants of the last one.
struct Row
{
  const char* what;
  Settings settings;
};
const std::vector<Row>& ProcessedRows()
{
  static const std::vector<Row> rows = {
    {"amplifier only", {{corvale::kPreampBypass, 1}, {corvale::kFilterBypass, 0}, {corvale::kGain, 8}}},
    {"filters only", {{corvale::kPreampBypass, 0}, {corvale::kFilterBypass, 1}, {corvale::kHpf, 2}, {corvale::kLpf, 2}}},
    {"both, low-pass off", {{corvale::kPreampBypass, 1}, {corvale::kFilterBypass, 1}, {corvale::kHpf, 1}}},
    {"both, oversampled, 8 kHz",
     {{corvale::kFilterBypass, 1}, {corvale::kLpf, 1}, {corvale::kHpf, 4}, {corvale::kOversampling, 1}, {corvale::kGain, 11}}},
    {"both, microphone voicing, 2 kHz",
     {{corvale::kFilterBypass, 1}, {corvale::kLpf, 4}, {corvale::kMicPre, 1}, {corvale::kGain, 6}, {corvale::kOutput, 5.5}}},
  };
  return rows;
}

// ---------------------------------------------------------------------------------------------
// Full bypass

TEST(CorvaleFullBypass, ReturnsTheInputMinusTheOffsetUnrounded)
{
  // Everything else set to something audible: none of it may reach the output.
  Plugin p(With(kFullBypass, {{corvale::kPhase, 1}, {corvale::kOutput, -24}, {corvale::kGain, 12},
                              {corvale::kOversampling, 1}, {corvale::kLpf, 3}, {corvale::kMicPre, 1}}));
  Stereo in = TestSignal(1000);
  in.l[10] = 0.1; // not a float: it must come back unrounded
  in.r[11] = 1e-300;
  const Stereo y = p.Render(in, 100);
  for (size_t i = 0; i < in.size(); ++i)
  {
    ASSERT_EQ(y.l[i], in.l[i] - OffsetAt(i)) << i;
    ASSERT_EQ(y.r[i], in.r[i] - OffsetAt(i)) << i;
  }
  EXPECT_EQ(y.l[10], 0.1 + 1e-15);
  EXPECT_EQ(p->GetLatency(), 0);
}

TEST(CorvaleFullBypass, SilenceFromAFreshInstanceAlternatesAroundZero)
{
  Plugin p(kFullBypass);
  const Stereo y = p.Render(Both(Constant(6, 0.0)), 3);
  p->OnReset(); // nothing resets the alternation
  const Stereo z = p.Render(Both(Constant(4, 0.0)), 4);
  const double expected[] = {1e-15, -1e-15, 1e-15, -1e-15, 1e-15, -1e-15};
  for (size_t i = 0; i < 6; ++i)
  {
    EXPECT_EQ(y.l[i], expected[i]) << i;
    EXPECT_EQ(y.r[i], expected[i]) << i;
  }
  EXPECT_EQ(z.l[0], 1e-15);
  EXPECT_EQ(z.l[1], -1e-15);
}

TEST(CorvaleFullBypass, TheChainKeepsRunningUnheard)
{
  // States advance while bypassed, so what was fed then is heard in the tail once the
  // amplifier is switched back in.
  Plugin a(kFullBypass), b(kFullBypass);
  a.Render(Both(Sine(2000, 100.0, 0.5)));
  b.Render(Both(Sine(2000, 100.0, 0.5, 48000.0, 1.0)));
  a.Apply(corvale::kPreampBypass, 1);
  b.Apply(corvale::kPreampBypass, 1);
  const Stereo silence = Both(Constant(500, 0.0));
  EXPECT_NE(FirstDifference(a.Render(silence).l, b.Render(silence).l), -1);
}

// ---------------------------------------------------------------------------------------------
// Polarity

TEST(CorvalePhase, DoesNothingInFullBypass)
{
  const Stereo in = TestSignal(1000);
  Plugin normal(kFullBypass), flipped(With(kFullBypass, {{corvale::kPhase, 1}}));
  EXPECT_EQ(FirstDifference(normal.Render(in).l, flipped.Render(in).l), -1);
}

TEST(CorvalePhase, InvertsEveryProcessedRow)
{
  const Stereo in = TestSignal(3000);
  for (const Row& row : ProcessedRows())
  {
    Plugin normal(row.settings), flipped(With(row.settings, {{corvale::kPhase, 1}}));
    const Stereo y = normal.Render(in), yFlipped = flipped.Render(in);
    ASSERT_GT(MaxAbs(y.l), 0.01) << row.what;
    double worst = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
      // out = post - offset and flipped = -post - offset: the sum is -2 offset.
      worst = std::max(worst, std::fabs((yFlipped.l[i] + y.l[i]) + 2.0 * OffsetAt(i)));
      worst = std::max(worst, std::fabs((yFlipped.r[i] + y.r[i]) + 2.0 * OffsetAt(i)));
    }
    EXPECT_LT(worst, 1e-15) << row.what;
  }
}

// ---------------------------------------------------------------------------------------------
// DC and the single-precision entry

TEST(CorvaleChain, RemovesDcInEveryProcessedRow)
{
  const Stereo in = Both(Constant(48000, 0.25));
  for (const Row& row : ProcessedRows())
  {
    Plugin p(row.settings);
    const Stereo y = p.Render(in, 1024);
    EXPECT_LT(MaxAbs(y.l, y.size() - 200), 1e-6) << row.what;
    EXPECT_LT(MaxAbs(y.r, y.size() - 200), 1e-6) << row.what;
  }
  Plugin bypassed(kFullBypass);
  EXPECT_NEAR(bypassed.Render(in).l.back(), 0.25, 1e-14) << "full bypass passes DC";
}

TEST(CorvaleChain, ProcessedRowsSeeTheInputRoundedToSinglePrecision)
{
  Stereo in = TestSignal(2000);
  in.l[0] = 0.1;
  Stereo rounded = in;
  for (size_t i = 0; i < in.size(); ++i)
  {
    rounded.l[i] = static_cast<float>(in.l[i]);
    rounded.r[i] = static_cast<float>(in.r[i]);
  }
  ASSERT_NE(rounded.l[0], in.l[0]);
  for (const Row& row : ProcessedRows())
  {
    Plugin a(row.settings), b(row.settings);
    EXPECT_EQ(FirstDifference(a.Render(in).l, b.Render(rounded).l), -1) << row.what;
  }
  // Whereas the full bypass hands back what it was given.
  Plugin a(kFullBypass), b(kFullBypass);
  EXPECT_EQ(FirstDifference(a.Render(in).l, b.Render(rounded).l), 0);
}

// ---------------------------------------------------------------------------------------------
// Channel layouts

TEST(CorvaleLayout, MonoChannelEqualsStereoLeftForTheSameInput)
{
  const size_t n = 3000;
  const int block = 250;
  const Stereo in = TestSignal(n);
  std::vector<float> left(n), right(n);
  for (size_t i = 0; i < n; ++i)
  {
    left[i] = static_cast<float>(in.l[i]);
    right[i] = static_cast<float>(in.r[i]);
  }
  for (const Row& row : ProcessedRows())
  {
    Plugin stereo(row.settings), mono(row.settings);
    ASSERT_TRUE(mono->SetChannelLayout(1, 1));
    ASSERT_TRUE(stereo->SetChannelLayout(2, 2));
    // Start glides on both, so the smoothers shared by the channels are moving.
    for (Plugin* p : {&stereo, &mono})
    {
      (*p)->SetBlockSize(block);
      p->Apply({{corvale::kGain, 12}, {corvale::kOutput, -3}, {corvale::kHpf, 3}});
    }

    std::vector<double> outStereo[2] = {std::vector<double>(n), std::vector<double>(n)};
    std::vector<double> outMono(n), scratch(block, 777.0);
    for (size_t start = 0; start < n; start += block)
    {
      const float* ins[2] = {left.data() + start, right.data() + start};
      double* outs[2] = {outStereo[0].data() + start, outStereo[1].data() + start};
      stereo->ProcessBuffers(ins, outs, block);
      const float* monoIn[1] = {left.data() + start};
      double* monoOut[2] = {outMono.data() + start, scratch.data()};
      mono->ProcessBuffers(monoIn, monoOut, block);
    }
    EXPECT_EQ(FirstDifference(outMono, outStereo[0]), -1) << row.what;
    EXPECT_EQ(scratch[0], 777.0) << "a mono host gets one channel back";
  }
}

// ---------------------------------------------------------------------------------------------
// Reset

TEST(CorvaleReset, RightAfterAChangeTheFirstBlockRunsAtTheNewSettingsWithoutARamp)
{
  const Settings base = {{corvale::kFilterBypass, 1}, {corvale::kLpf, 1}, {corvale::kHpf, 1}, {corvale::kGain, 4}};
  const Setting changes[] = {
    {corvale::kGain, 12}, {corvale::kOutput, -24}, {corvale::kHpf, 4}, {corvale::kLpf, 4}, {corvale::kLpf, 0},
  };
  const Stereo in = TestSignal(1500);
  for (const Setting& change : changes)
  {
    Plugin resetAfter(base), startedThere(With(base, {change})), glides(base);
    const std::string what = resetAfter->GetParam(change.param)->GetName() + " to " + std::to_string(change.value);
    resetAfter.Apply(change.param, change.value);
    resetAfter->OnReset();
    glides.Apply(change.param, change.value);
    const Stereo a = resetAfter.Render(in), b = startedThere.Render(in), c = glides.Render(in);
    EXPECT_EQ(FirstDifference(a.l, b.l), -1) << what;
    EXPECT_EQ(FirstDifference(a.r, b.r), -1) << what;
    if (!(change.param == corvale::kLpf && change.value == 0))
    {
      EXPECT_NE(FirstDifference(c.l, b.l), -1) << what << ": without the reset it glides";
    }
  }
}

TEST(CorvaleReset, ClearsTheRateChangersButNotTheFilters)
{
  // After a reset the oversampling half-bands start from rest, so a loud past is forgotten
  // there; the colouring and the networks carry theirs on. Two instances with different pasts
  // therefore still differ after a reset.
  const Settings s = {{corvale::kOversampling, 1}, {corvale::kFilterBypass, 1}, {corvale::kLpf, 2}};
  Plugin a(s), b(s);
  a.Render(Both(Sine(1000, 50.0, 0.9)));
  b.Render(Both(Constant(1000, 0.0)));
  a->OnReset();
  b->OnReset();
  const Stereo silence = Both(Constant(200, 0.0));
  const Stereo ya = a.Render(silence), yb = b.Render(silence);
  EXPECT_NE(FirstDifference(ya.l, yb.l), -1);
}

// ---------------------------------------------------------------------------------------------
// Empty blocks

TEST(CorvaleEmptyBlock, ChangesNoAudioStateWhenNothingGlides)
{
  std::vector<Settings> table;
  for (const Row& row : ProcessedRows())
    table.push_back(row.settings);
  table.push_back(kFullBypass);
  const Stereo in = TestSignal(1200);
  for (const Settings& s : table)
  {
    Plugin plain(s), withEmpty(s);
    const Stereo a = plain.RenderBlocks(in, {300, 300, 600});
    const Stereo b = withEmpty.RenderBlocks(in, {300, 0, 300, 0, 0, -4, 600});
    EXPECT_EQ(FirstDifference(a.l, b.l), -1);
    EXPECT_EQ(FirstDifference(a.r, b.r), -1);
    withEmpty.EmptyBlock(0);
    EXPECT_EQ(withEmpty.mSentinelOut[0][0], 12345.0) << "an empty block writes no sample";
    EXPECT_EQ(withEmpty.mSentinelOut[1][0], -12345.0);
  }
}

TEST(CorvaleEmptyBlock, StillStepsTheFilterGlides)
{
  const Settings s = {{corvale::kFilterBypass, 1}, {corvale::kLpf, 1}};
  const Stereo in = TestSignal(1000);
  for (const Setting& change : {Setting{corvale::kHpf, 4}, Setting{corvale::kLpf, 4}})
  {
    Plugin plain(s), withEmpty(s);
    plain.Apply(change.param, change.value);
    withEmpty.Apply(change.param, change.value);
    withEmpty.EmptyBlock(0);
    EXPECT_NE(FirstDifference(plain.Render(in).l, withEmpty.Render(in).l), -1) << change.param;
  }
}

// ---------------------------------------------------------------------------------------------
// Bad input samples

TEST(CorvaleInputMend, ANonFiniteOrHugeSampleEntersAsZero)
{
  const double badValues[] = {kNaN, kInf, -kInf, 1e300, -1e300, 3.5e38, std::numeric_limits<double>::max()};
  const std::vector<Row> rows = {ProcessedRows()[0], ProcessedRows()[3], ProcessedRows()[4]};
  const Stereo in = TestSignal(3000);
  const size_t at = 1000; // an even index: the offset in force there is -1e-15
  for (const Row& row : rows)
    for (double bad : badValues)
    {
      SCOPED_TRACE(::testing::Message() << row.what << ", bad sample " << bad);
      Stereo hit = in, exactZero = in, zero = in;
      hit.l[at] = bad;
      hit.r[at + 1] = bad;
      // Entering as 0 means input + offset == 0: that is what -offset gives exactly.
      exactZero.l[at] = -OffsetAt(at);
      exactZero.r[at + 1] = -OffsetAt(at + 1);
      zero.l[at] = 0.0;
      zero.r[at + 1] = 0.0;
      Plugin a(row.settings), b(row.settings), c(row.settings);
      const Stereo ya = a.Render(hit), yb = b.Render(exactZero), yc = c.Render(zero);
      EXPECT_EQ(FirstDifference(ya.l, yb.l), -1);
      EXPECT_EQ(FirstDifference(ya.r, yb.r), -1);
      // With signal around it, the offset's part in a plain 0 is lost in float rounding.
      EXPECT_EQ(FirstDifference(ya.l, yc.l), -1);
      EXPECT_EQ(FirstDifference(ya.r, yc.r), -1);
      for (size_t i = 0; i < ya.size(); ++i)
        ASSERT_TRUE(std::isfinite(ya.l[i]) && std::isfinite(ya.r[i])) << "sample " << i;
    }
}

TEST(CorvaleInputMend, FullBypassReturnsTheSampleAsItCame)
{
  Stereo in = TestSignal(200);
  in.l[50] = kNaN;
  in.l[51] = kInf;
  in.l[52] = -kInf;
  in.l[53] = 1e300;
  Plugin p(kFullBypass);
  const Stereo y = p.Render(in);
  EXPECT_TRUE(std::isnan(y.l[50]));
  EXPECT_EQ(y.l[51], kInf);
  EXPECT_EQ(y.l[52], -kInf);
  EXPECT_EQ(y.l[53], 1e300);
  EXPECT_EQ(y.l[54], in.l[54] - OffsetAt(54));

  // The chain ran on the mended value all along, so switching in afterwards is clean.
  p.Apply(corvale::kPreampBypass, 1);
  const Stereo after = p.Render(TestSignal(500));
  for (double v : after.l)
    ASSERT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------------------------------------
// Block splitting and repeatability

TEST(CorvaleChain, BlockSizeDoesNotChangeTheOutputWhileNothingGlides)
{
  std::vector<Settings> table;
  for (const Row& row : ProcessedRows())
    table.push_back(row.settings);
  table.push_back(kFullBypass);
  const size_t n = 4000;
  const Stereo in = TestSignal(n);

  std::vector<int> ragged;
  for (int len = 1, total = 0; total < static_cast<int>(n); ++len)
  {
    const int take = std::min(len % 97 + 1, static_cast<int>(n) - total);
    ragged.push_back(take);
    total += take;
  }
  for (const Settings& s : table)
  {
    Plugin whole(s);
    const Stereo reference = whole.Render(in, static_cast<int>(n));
    for (int block : {1, 7, 64, 512})
    {
      Plugin p(s);
      const Stereo y = p.Render(in, block);
      EXPECT_EQ(FirstDifference(y.l, reference.l), -1) << "blocks of " << block;
      EXPECT_EQ(FirstDifference(y.r, reference.r), -1) << "blocks of " << block;
    }
    Plugin p(s);
    const Stereo y = p.RenderBlocks(in, ragged);
    EXPECT_EQ(FirstDifference(y.l, reference.l), -1) << "ragged blocks";
  }
}

TEST(CorvaleChain, FilterGlidesTakeBlocksNotTime)
{
  // The pot smoothers step per block, so the same change settles sooner in time with short
  // blocks: after 32 blocks of 64 the 360 Hz high-pass is in place (a 100 Hz tone 12 dB down),
  // after 4 blocks of 512 it is still on its way and lets much more of the tone through.
  const Settings s = {{corvale::kFilterBypass, 1}, {corvale::kPreampBypass, 0}};
  const Stereo in = Both(Sine(4096, 100.0, 0.5));
  Plugin shortBlocks(s), longBlocks(s), settled(With(s, {{corvale::kHpf, 4}}));
  shortBlocks.Apply(corvale::kHpf, 4);
  longBlocks.Apply(corvale::kHpf, 4);
  const Stereo ys = shortBlocks.Render(in, 64), yl = longBlocks.Render(in, 512), yRef = settled.Render(in, 64);
  const double levelShort = MaxAbs(ys.l, 2048, 2560), levelLong = MaxAbs(yl.l, 2048, 2560);
  const double levelRef = MaxAbs(yRef.l, 2048, 2560);
  EXPECT_NEAR(levelRef, 0.5 * std::pow(10.0, -11.98 / 20.0), 0.01);
  // What is left of the glide's transient in the slow colouring is a few per cent.
  EXPECT_NEAR(levelShort, levelRef, 0.1 * levelRef);
  EXPECT_GT(levelLong, 2.0 * levelRef);
}

TEST(CorvaleChain, RenderingTwiceFromFreshInstancesIsBitIdentical)
{
  const Stereo in = TestSignal(3000);
  for (const Row& row : ProcessedRows())
  {
    Plugin a(row.settings), b(row.settings);
    // Glides under way as well, to cover the smoothers.
    a.Apply({{corvale::kGain, 3}, {corvale::kHpf, 4}, {corvale::kOutput, 8}});
    b.Apply({{corvale::kGain, 3}, {corvale::kHpf, 4}, {corvale::kOutput, 8}});
    const Stereo ya = a.Render(in, 128), yb = b.Render(in, 128);
    EXPECT_EQ(FirstDifference(ya.l, yb.l), -1) << row.what;
    EXPECT_EQ(FirstDifference(ya.r, yb.r), -1) << row.what;
  }
}

} // namespace

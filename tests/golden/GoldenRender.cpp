// Renders a fixed table of cases through Corvale and writes every output sample as raw
// little-endian doubles, so that two builds of the core can be compared byte for byte.
//
//   corvale_golden OUT.bin [MANIFEST.txt]
//
// The manifest has one line per case: "<byte offset> <frames> <channels> <name>", where the
// case's samples are interleaved frame by frame from that offset. The comparison script uses it
// to name the case, frame and channel of the first difference.
//
// This source is compiled with the same optimisation as the core it is linked with, so the
// test signals below are made only from integer arithmetic, + - * and / (no libm): their
// rounding is then fixed by IEEE arithmetic alone, and both renderers feed identical inputs.
// Each case's input is written just before its output all the same, so a difference there is
// reported as the harness's fault and not the core's.

#include "plugin/Corvale.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvale::EParams;

// ---------------------------------------------------------------------------------------------
// Signals

class Noise
{
public:
  explicit Noise(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Uniform() // [-1, 1)
  {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return static_cast<double>((mState * 0x2545F4914F6CDD1Dull) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

private:
  uint64_t mState;
};

// A sine by rotating a phasor; cos and sin of the step come from their Taylor series, so no
// libm call decides the bits. Over a few seconds the amplitude drift is far below audibility.
class Sine
{
public:
  Sine(double frequencyHz, double sampleRate, double amplitude) : mRe(0.0), mIm(amplitude)
  {
    const double w = 2.0 * 3.141592653589793 * frequencyHz / sampleRate;
    const double w2 = w * w;
    mCos = 1.0 - w2 / 2.0 * (1.0 - w2 / 12.0 * (1.0 - w2 / 30.0 * (1.0 - w2 / 56.0 * (1.0 - w2 / 90.0))));
    mSin = w * (1.0 - w2 / 6.0 * (1.0 - w2 / 20.0 * (1.0 - w2 / 42.0 * (1.0 - w2 / 72.0 * (1.0 - w2 / 110.0)))));
  }
  double Next()
  {
    const double value = mIm;
    const double re = mRe * mCos - mIm * mSin;
    mIm = mRe * mSin + mIm * mCos;
    mRe = re;
    return value;
  }

private:
  double mRe, mIm, mCos, mSin;
};

enum class Signal
{
  kProgram,  // a sine under noise at about -12 dBFS
  kTones,    // low, mid, high and near-Nyquist tones: the rate changers' and filters' edges
  kImpulses, // alternating clicks over faint noise: the filters' impulse responses
  kLoud,     // program material with a full-scale burst in its middle third
  kSilence,  // digital silence with one click: the anti-denormal paths
  kHostile,  // program material strewn with NaN, infinities and out-of-range values
};

struct Channels
{
  std::vector<double> c[2];
};

Channels MakeSignal(Signal kind, int frames, double sampleRate, uint64_t seed)
{
  Channels out;
  for (int ch = 0; ch < 2; ++ch)
  {
    std::vector<double>& x = out.c[ch];
    x.assign(static_cast<size_t>(frames), 0.0);
    Noise noise(seed * 2 + static_cast<uint64_t>(ch));
    const double detune = ch == 0 ? 1.0 : 1.5;
    Sine program(220.0 * detune, sampleRate, 0.125);
    Sine low(60.0 * detune, sampleRate, 0.1), mid(1000.0 * detune, sampleRate, 0.1),
      high(9700.0 / detune, sampleRate, 0.1), edge(0.45 * sampleRate, sampleRate, 0.04);
    Sine burst(110.0 * detune, sampleRate, 0.98);
    double smoothed = 0.0;
    for (int i = 0; i < frames; ++i)
    {
      smoothed = 0.6 * smoothed + 0.4 * noise.Uniform();
      const double material = program.Next() + 0.1 * smoothed;
      double v = 0.0;
      switch (kind)
      {
        case Signal::kProgram:
          v = material;
          break;
        case Signal::kTones:
          v = ((low.Next() + mid.Next()) + high.Next()) + edge.Next();
          break;
        case Signal::kImpulses:
          v = 0.001 * smoothed;
          if (i % 257 == 3 + 40 * ch)
            v += (i / 257) % 2 ? -0.5 : 0.5;
          break;
        case Signal::kLoud:
        {
          const double b = burst.Next();
          v = (i >= frames / 3 && i < 2 * frames / 3) ? b + 0.02 * smoothed : material;
          break;
        }
        case Signal::kSilence:
          v = i == frames / 8 ? 0.25 : 0.0;
          break;
        case Signal::kHostile:
          v = material;
          break;
      }
      x[static_cast<size_t>(i)] = v;
    }
    if (kind == Signal::kHostile)
    {
      // Values a damaged host buffer can carry; the chain must turn each into silence. Only
      // the direct double path can carry the ones a float cannot.
      const double inf = std::numeric_limits<double>::infinity();
      const double bad[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -3.5e38, 1e-310};
      for (size_t k = 0; k < sizeof bad / sizeof bad[0]; ++k)
        x[(static_cast<size_t>(frames) / 9) * (k + 1) + static_cast<size_t>(ch)] = bad[k];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Cases

struct Setting
{
  int param;
  double value;
};

struct Change // delivered between blocks, before the first block that starts at or after `frame`
{
  int frame;
  int param;
  double value;
};

enum class Driver
{
  kHostFloat,    // ProcessBuffers from float buffers, as a host: the layout decides mono/stereo
  kDirectDouble, // ProcessBlock on double buffers: values a float cannot carry reach the chain
  kColdDirect,   // the same without OnReset first: the smoothers start from their constructors
};

struct Case
{
  std::string name;
  int channels = 2; // 1 or 2, for kHostFloat
  double sampleRate = 48000.0;
  Signal signal = Signal::kProgram;
  int frames = 4096;
  std::vector<int> blocks = {256}; // block lengths, used in turn
  std::vector<Setting> settings;   // over the defaults, before the reset
  std::vector<Change> changes;
  Driver driver = Driver::kHostFloat;
  bool announceMaxBlock = true; // false: no size announced, no reset before the first block
};

std::vector<Case> MakeCases()
{
  std::vector<Case> cases;
  const std::vector<int> irregular = {64, 1, 7, 100, 33, 512, 2, 256, 0, 480, 31};

  // Every row of the two switches, crossed with both voicings and oversampling; the filter
  // positions and the gain step move on from case to case.
  int index = 0;
  for (int preamp = 0; preamp <= 1; ++preamp)
    for (int filter = 0; filter <= 1; ++filter)
      for (int mic = 0; mic <= 1; ++mic)
        for (int oversampling = 0; oversampling <= 1; ++oversampling, ++index)
        {
          Case c;
          c.frames = 12000;
          c.name = "switches/preamp" + std::to_string(preamp) + "-filter" + std::to_string(filter) + "-mic" +
                   std::to_string(mic) + "-os" + std::to_string(oversampling);
          c.signal = index % 3 == 0 ? Signal::kTones : Signal::kProgram;
          c.channels = index % 4 == 3 ? 1 : 2;
          c.blocks = {index % 2 ? 64 : 512};
          c.settings = {{corvale::kPreampBypass, double(preamp)}, {corvale::kFilterBypass, double(filter)},
                        {corvale::kMicPre, double(mic)},          {corvale::kOversampling, double(oversampling)},
                        {corvale::kHpf, double(index % 5)},       {corvale::kLpf, double((index * 2 + 1) % 5)},
                        {corvale::kGain, double(4 + index % 9)},  {corvale::kPhase, double(index / 5 % 2)}};
          cases.push_back(c);
        }

  // Every high-pass and low-pass position with the section in, on clicks so the whole impulse
  // response of each network shows.
  for (int hpf = 0; hpf <= 4; ++hpf)
    for (int lpf = 0; lpf <= 4; ++lpf)
    {
      Case c;
      c.name = "filters/hpf" + std::to_string(hpf) + "-lpf" + std::to_string(lpf);
      c.signal = (hpf + lpf) % 2 ? Signal::kImpulses : Signal::kTones;
      c.frames = 6000;
      c.blocks = {128};
      c.settings = {{corvale::kFilterBypass, 1.0},
                    {corvale::kHpf, double(hpf)},
                    {corvale::kLpf, double(lpf)},
                    {corvale::kOversampling, double(lpf % 2)},
                    {corvale::kOutput, -3.5 + hpf}};
      cases.push_back(c);
    }

  // Every gain step into both voicings with a saturating burst.
  for (int gain = 0; gain <= 12; ++gain)
    for (int mic = 0; mic <= 1; ++mic)
    {
      Case c;
      c.name = "gain/step" + std::to_string(gain) + (mic ? "-mic" : "-line");
      c.signal = Signal::kLoud;
      c.frames = 4800;
      c.blocks = {96};
      c.settings = {{corvale::kGain, double(gain)}, {corvale::kMicPre, double(mic)},
                    {corvale::kOversampling, double((gain + mic) % 2)}};
      cases.push_back(c);
    }

  // Automation: every parameter moved between blocks of irregular length, so the gain, trim
  // and pot glides run across block boundaries and the switches flip under running filters.
  {
    const std::vector<std::vector<Setting>> script = {
      {{corvale::kGain, 10}},     {{corvale::kOutput, -6.0}},   {{corvale::kHpf, 2}},
      {{corvale::kLpf, 3}},       {{corvale::kFilterBypass, 1}}, {{corvale::kOversampling, 1}},
      {{corvale::kMicPre, 1}},    {{corvale::kGain, 12}},       {{corvale::kOutput, 12.0}},
      {{corvale::kLpf, 1}},       {{corvale::kHpf, 4}},         {{corvale::kPhase, 1}},
      {{corvale::kGain, 0}},      {{corvale::kOversampling, 0}}, {{corvale::kPreampBypass, 0}},
      {{corvale::kLpf, 0}},       {{corvale::kOutput, -24.0}},  {{corvale::kPreampBypass, 1}},
      {{corvale::kFilterBypass, 0}}, {{corvale::kHpf, 0}, {corvale::kLpf, 4}, {corvale::kGain, 7}},
      {{corvale::kFilterBypass, 1}, {corvale::kOversampling, 1}, {corvale::kOutput, 3.3}},
      {{corvale::kPreampBypass, 0}, {corvale::kFilterBypass, 0}}, {{corvale::kPreampBypass, 1}},
      {{corvale::kMicPre, 0}, {corvale::kPhase, 0}, {corvale::kHpf, 1}},
    };
    struct Run
    {
      const char* name;
      int channels;
      Signal signal;
      int frames;
      int spacing; // frames between script steps
      bool announceMaxBlock;
    };
    const Run runs[] = {
      {"automation/stereo-program", 2, Signal::kProgram, 120000, 4800, true},
      {"automation/mono-loud", 1, Signal::kLoud, 60000, 2400, true},
      {"automation/stereo-impulses-resets", 2, Signal::kImpulses, 60000, 2400, false},
    };
    for (const Run& run : runs)
    {
      Case c;
      c.name = run.name;
      c.channels = run.channels;
      c.signal = run.signal;
      c.frames = run.frames;
      c.blocks = irregular;
      c.announceMaxBlock = run.announceMaxBlock;
      int frame = 500;
      for (const std::vector<Setting>& step : script)
      {
        for (const Setting& s : step)
          c.changes.push_back({frame, s.param, s.value});
        frame += run.spacing;
      }
      cases.push_back(c);
    }
  }

  // Other host rates: the coefficient designs and the smoothers' poles move with the rate.
  for (double rate : {44100.0, 96000.0})
    for (int heavy = 0; heavy <= 1; ++heavy)
    {
      Case c;
      c.name = "rate/" + std::to_string(static_cast<int>(rate)) + (heavy ? "-heavy" : "-default");
      c.sampleRate = rate;
      c.signal = Signal::kTones;
      c.frames = 24000;
      c.blocks = {441, 1024};
      if (heavy)
        c.settings = {{corvale::kGain, 10}, {corvale::kMicPre, 1}, {corvale::kOversampling, 1},
                      {corvale::kFilterBypass, 1}, {corvale::kHpf, 3}, {corvale::kLpf, 2}};
      cases.push_back(c);
    }

  // Double buffers straight into ProcessBlock, with and without a reset first, carrying
  // NaN, infinities and values beyond float range.
  for (Driver driver : {Driver::kDirectDouble, Driver::kColdDirect})
  {
    Case c;
    c.name = driver == Driver::kColdDirect ? "direct/cold-hostile" : "direct/hostile";
    c.driver = driver;
    c.signal = Signal::kHostile;
    c.frames = 9000;
    c.blocks = {300, 17};
    c.settings = {{corvale::kGain, 9}, {corvale::kOversampling, 1}, {corvale::kFilterBypass, 1},
                  {corvale::kLpf, 4}, {corvale::kHpf, 1}};
    c.changes = {{4500, corvale::kMicPre, 1}, {6000, corvale::kOversampling, 0}};
    cases.push_back(c);
  }

  // Long silence after a click: the filter states decay towards the anti-denormal offsets.
  for (int heavy = 0; heavy <= 1; ++heavy)
  {
    Case c;
    c.name = heavy ? "silence/heavy" : "silence/default";
    c.signal = Signal::kSilence;
    c.frames = 48000;
    c.blocks = {1000};
    if (heavy)
      c.settings = {{corvale::kGain, 12}, {corvale::kMicPre, 1}, {corvale::kOversampling, 1},
                    {corvale::kFilterBypass, 1}, {corvale::kHpf, 4}, {corvale::kLpf, 4}};
    cases.push_back(c);
  }

  return cases;
}

// ---------------------------------------------------------------------------------------------
// Rendering

void Apply(Corvale& plugin, int param, double value)
{
  plugin.GetParam(param)->Set(value);
  plugin.OnParamChange(param, iplug::kHost);
}

// The case's output, interleaved frame by frame over its output channels.
std::vector<double> Render(const Case& c, const Channels& input)
{
  auto plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
  const bool host = c.driver == Driver::kHostFloat;
  const int outChannels = host ? c.channels : 2;
  if (host && !plugin->SetChannelLayout(c.channels, c.channels))
  {
    std::fprintf(stderr, "%s: layout %d-%d refused\n", c.name.c_str(), c.channels, c.channels);
    std::exit(1);
  }
  plugin->SetSampleRate(c.sampleRate);
  const int maxBlock = *std::max_element(c.blocks.begin(), c.blocks.end());
  // Without an announced size the instance keeps the buffers it was made with.
  if (c.announceMaxBlock)
    plugin->SetBlockSize(maxBlock);
  for (const Setting& s : c.settings)
    Apply(*plugin, s.param, s.value);
  if (c.driver != Driver::kColdDirect && c.announceMaxBlock)
    plugin->OnReset();

  std::vector<float> inFloat[2];
  for (int ch = 0; ch < 2; ++ch)
    inFloat[ch].assign(input.c[ch].begin(), input.c[ch].end());
  std::vector<double> inDouble[2] = {input.c[0], input.c[1]};
  std::vector<double> out[2] = {std::vector<double>(input.c[0].size()), std::vector<double>(input.c[0].size())};

  size_t nextChange = 0;
  size_t blockIndex = 0;
  for (int start = 0; start < c.frames;)
  {
    while (nextChange < c.changes.size() && c.changes[nextChange].frame <= start)
    {
      Apply(*plugin, c.changes[nextChange].param, c.changes[nextChange].value);
      ++nextChange;
    }
    const int n = std::min(c.blocks[blockIndex++ % c.blocks.size()], c.frames - start);
    if (host)
    {
      const float* ins[2] = {inFloat[0].data() + start, inFloat[1].data() + start};
      double* outs[2] = {out[0].data() + start, out[1].data() + start};
      plugin->ProcessBuffers(ins, outs, n);
    }
    else
    {
      double* ins[2] = {inDouble[0].data() + start, inDouble[1].data() + start};
      double* outs[2] = {out[0].data() + start, out[1].data() + start};
      plugin->ProcessBlock(ins, outs, n);
    }
    start += n;
  }

  std::vector<double> interleaved;
  interleaved.reserve(static_cast<size_t>(c.frames) * static_cast<size_t>(outChannels));
  for (size_t i = 0; i < static_cast<size_t>(c.frames); ++i)
    for (int ch = 0; ch < outChannels; ++ch)
      interleaved.push_back(out[ch][i]);
  return interleaved;
}

// A comparison of two silent or non-finite renders would prove nothing: every case must leave
// finite output with some signal in it (the silence cases carry a click).
// FNV-1a: a seed per case name that no library's hashing choice can change.
uint64_t NameSeed(const std::string& name)
{
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char ch : name)
    h = (h ^ ch) * 0x100000001b3ull;
  return h & 0xFFFF;
}

bool LooksAlive(const std::vector<double>& samples)
{
  double peak = 0.0;
  for (double v : samples)
  {
    if (!(v - v == 0.0))
      return false;
    peak = std::max(peak, v < 0 ? -v : v);
  }
  return peak > 1e-4;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3)
  {
    std::fprintf(stderr, "usage: %s OUT.bin [MANIFEST.txt]\n", argv[0]);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "wb");
  FILE* manifest = argc == 3 ? std::fopen(argv[2], "w") : nullptr;
  if (!out || (argc == 3 && !manifest))
  {
    std::fprintf(stderr, "%s: cannot open the output files\n", argv[0]);
    return 1;
  }

  uint64_t offset = 0;
  auto write = [&](const std::vector<double>& samples, int frames, int channels, const std::string& name) {
    if (manifest)
      std::fprintf(manifest, "%llu %d %d %s\n", static_cast<unsigned long long>(offset), frames, channels,
                   name.c_str());
    if (!samples.empty() && std::fwrite(samples.data(), sizeof(double), samples.size(), out) != samples.size())
    {
      std::fprintf(stderr, "short write\n");
      std::exit(1);
    }
    offset += samples.size() * sizeof(double);
  };

  int failures = 0;
  for (const Case& c : MakeCases())
  {
    const Channels input = MakeSignal(c.signal, c.frames, c.sampleRate, NameSeed(c.name));
    std::vector<double> inputs;
    for (int i = 0; i < c.frames; ++i)
      for (int ch = 0; ch < 2; ++ch)
        inputs.push_back(input.c[ch][static_cast<size_t>(i)]);
    write(inputs, c.frames, 2, "input-of/" + c.name);

    const std::vector<double> rendered = Render(c, input);
    if (!LooksAlive(rendered))
    {
      std::fprintf(stderr, "%s: output is silent or not finite\n", c.name.c_str());
      ++failures;
    }
    write(rendered, c.frames, static_cast<int>(rendered.size() / static_cast<size_t>(c.frames)), c.name);
  }

  if (std::fclose(out) != 0 || (manifest && std::fclose(manifest) != 0))
  {
    std::fprintf(stderr, "%s: cannot finish the output files\n", argv[0]);
    return 1;
  }
  return failures ? 1 : 0;
}

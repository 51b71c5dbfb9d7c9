// Throughput of Corvale::ProcessBlock at 48 kHz stereo, and under each setting a floor: the
// libm calls (tanh, atan) that the chain must still make for that setting, with the chain's
// own arguments, and nothing else. The worst row makes 16 per stereo frame (two channels, two
// doubled-rate sub-samples, the mic voicing's three tanh and one atan; the base-rate shaper's
// result is unused while oversampling is on, so it is not evaluated), the default row 6 (two
// channels, the line voicing's three tanh at the base rate). After the run the ratio of each
// row to its floor is printed per block size, so the two always come from the same run.
//
// Scale: 32 stereo instances in one process, each with its own buffers, processed in turn one
// block each, against a single instance: the ratio shows whether instances slow each other
// down (shared state, or a working set that no longer fits the caches).
//
// Counters: ns/frame is nanoseconds per stereo frame; xRealTime is how many times faster than
// a 48 kHz stream the work runs on one core. Both come from CPU time (the library's default),
// which other load on a shared machine disturbs less than wall-clock time.

#include "ProgramMaterial.h"

#include "dsp/Halfband.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ToneChain.h"
#include "plugin/Corvale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr size_t kMaterialFrames = 1 << 16; // 1.37 s, a whole number of blocks of 64 and 512

struct Setting
{
  const char* name;
  std::vector<std::pair<int, double>> params; // applied over the defaults, in this order
  bool hasFloor;
  bool oversampled; // the floor's shaper runs at the doubled rate
  bool mic;         // the floor's voicing
  double gainFactor;
};

// The heaviest row: amplifier in with the mic voicing at the doubled rate, both filters in.
// 30 dB of gain drives the shaper into its knee with the -12 dBFS material.
const Setting kSettings[] = {
  {"default", {}, true, false, false, 10.0},
  {"bypass", {{corvale::kPreampBypass, 0.0}, {corvale::kFilterBypass, 0.0}}, false, false, false, 10.0},
  {"worst",
   {{corvale::kGain, 10.0},
    {corvale::kPreampBypass, 1.0},
    {corvale::kMicPre, 1.0},
    {corvale::kOversampling, 1.0},
    {corvale::kFilterBypass, 1.0},
    {corvale::kHpf, 2.0},   // 70 Hz
    {corvale::kLpf, 2.0}}, // 6 kHz
   true,
   true,
   true,
   316.0}, // gain step 10
};

const std::vector<double>& Material(int channel)
{
  static const std::vector<double> material[2] = {
    corvale_bench::MakeProgramChannel(0, kMaterialFrames, kSampleRate),
    corvale_bench::MakeProgramChannel(1, kMaterialFrames, kSampleRate),
  };
  return material[channel];
}

void SetFrameCounters(benchmark::State& state, int blockSize)
{
  // Rates are per second of measured time; inverting the first gives seconds per frame, and
  // the 1e-9 turns that into nanoseconds.
  state.counters["ns/frame"] =
    benchmark::Counter(blockSize * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["xRealTime"] =
    benchmark::Counter(blockSize / kSampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void ProcessBlockBench(benchmark::State& state, const Setting& setting, int blockSize)
{
  auto plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
  plugin->SetChannelLayout(2, 2);
  plugin->SetSampleRate(kSampleRate);
  plugin->SetBlockSize(blockSize);
  for (const auto& [index, value] : setting.params)
  {
    plugin->GetParam(index)->Set(value);
    plugin->OnParamChange(index, iplug::kHost);
  }
  plugin->OnReset();

  // The plug-in gets its own copies, so an in-place bug could not change what later blocks read.
  std::vector<double> in[2] = {Material(0), Material(1)};
  std::vector<double> out[2] = {std::vector<double>(static_cast<size_t>(blockSize)),
                                std::vector<double>(static_cast<size_t>(blockSize))};

  // Half a second of warm-up so the filters and glides are in their running state.
  size_t offset = 0;
  auto processOneBlock = [&] {
    double* inputs[2] = {in[0].data() + offset, in[1].data() + offset};
    double* outputs[2] = {out[0].data(), out[1].data()};
    plugin->ProcessBlock(inputs, outputs, blockSize);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::DoNotOptimize(out[1].data());
    benchmark::ClobberMemory();
    offset += static_cast<size_t>(blockSize);
    if (offset == kMaterialFrames)
      offset = 0;
  };
  for (int i = 0; i < static_cast<int>(kSampleRate) / 2 / blockSize; ++i)
    processOneBlock();

  for (auto _ : state)
    processOneBlock();

  SetFrameCounters(state, blockSize);
}

// The shaper's drive values A for a setting, as the chain forms them from the material: the
// entry into single precision with the alternating offset, the input colouring, at the doubled
// rate the zero-stuffing interpolator, then A = k x g with the drive and gain glides stepped in
// the chain's order (two gain steps per evaluation, the base rate's steps also while its
// evaluation is skipped). The same primitives as the chain, so the arguments are its own.
std::vector<double> ShaperArguments(const Setting& setting, size_t frames)
{
  const double fs = kSampleRate;
  BiquadPair colouring[3];
  tone::Design(colouring[0], tone::kPreLowShelf, fs);
  tone::Design(colouring[1], tone::kPrePeak, fs);
  tone::Design(colouring[2], tone::kPreHighShelf, fs);
  StuffingInterpolatorPair interpolator;
  ParamSmoother drive, gain;
  drive.SetSampleRate(fs);
  gain.SetSampleRate(fs);
  const double driveTarget = std::pow(10.0, -2.0);
  drive.Snap(driveTarget);
  gain.Snap(setting.gainFactor);
  double offset = 1e-15;

  std::vector<double> arguments;
  for (size_t i = 0; i < frames; ++i)
  {
    const size_t at = i % kMaterialFrames;
    const double k = drive.Process(driveTarget);
    offset = -offset;
    const Lanes entry(tone::EnterChain(Material(0)[at], offset), tone::EnterChain(Material(1)[at], offset));
    const Lanes pre = colouring[2].Process(colouring[1].Process(colouring[0].Process(entry)));
    auto evaluate = [&](double x, bool doubledRate) {
      gain.Process(setting.gainFactor);
      const double g2 = gain.Process(setting.gainFactor);
      arguments.push_back(doubledRate ? ((x + x) * k) * g2 : (k * x) * g2);
    };
    if (setting.oversampled)
    {
      Lanes up[2];
      interpolator.Process(pre, up[0], up[1]);
      for (const Lanes& sub : up)
      {
        evaluate(sub.Left(), true);
        evaluate(sub.Right(), true);
      }
      for (int step = 0; step < 4; ++step) // the base rate's glide steps
        gain.Process(setting.gainFactor);
    }
    else
    {
      evaluate(pre.Left(), false);
      evaluate(pre.Right(), false);
    }
  }
  return arguments;
}

// The floor: only the voicing's libm calls, on the arguments above (the powers are formed
// beforehand, outside the timing). Their results are summed into the output buffer, so none
// can be dropped; the arguments come from memory, so none can be hoisted.
void LibmFloorBench(benchmark::State& state, const Setting& setting, int blockSize)
{
  constexpr size_t kFrames = kMaterialFrames;
  const std::vector<double> a = ShaperArguments(setting, kFrames);
  const size_t perFrame = a.size() / kFrames;
  struct Powers
  {
    double A, A2, A3, A4, A7;
  };
  std::vector<Powers> powers;
  for (double A : a)
  {
    const double A2 = A * A;
    const double A3 = A * A2;
    const double A4 = A * A3;
    powers.push_back({A, A2, A3, A4, ((A4 * A) * A) * A});
  }
  std::vector<double> out(static_cast<size_t>(blockSize));

  size_t offset = 0;
  for (auto _ : state)
  {
    const Powers* p = powers.data() + offset * perFrame;
    for (int i = 0; i < blockSize; ++i)
    {
      double sum = 0.0;
      for (size_t e = 0; e < perFrame; ++e, ++p)
        sum += setting.mic ? ((std::tanh(p->A) + std::tanh(p->A2)) + std::tanh(p->A3)) + std::atan(p->A7)
                           : (std::tanh(p->A) + std::tanh(p->A3)) + std::tanh(p->A4);
      out[static_cast<size_t>(i)] = sum;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    offset += static_cast<size_t>(blockSize);
    if (offset == kFrames)
      offset = 0;
  }

  SetFrameCounters(state, blockSize);
}

// 32 instances, each with its own copy of the material and its own output, one block each in
// turn. ns/frame is per frame of one instance, so it compares directly with the single one.
void InstancesBench(benchmark::State& state, const Setting& setting, int blockSize, int count)
{
  struct Instance
  {
    std::unique_ptr<Corvale> plugin;
    std::vector<double> in[2], out[2];
  };
  std::vector<Instance> instances(static_cast<size_t>(count));
  for (Instance& instance : instances)
  {
    instance.plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
    instance.plugin->SetChannelLayout(2, 2);
    instance.plugin->SetSampleRate(kSampleRate);
    instance.plugin->SetBlockSize(blockSize);
    for (const auto& [index, value] : setting.params)
    {
      instance.plugin->GetParam(index)->Set(value);
      instance.plugin->OnParamChange(index, iplug::kHost);
    }
    instance.plugin->OnReset();
    for (int c = 0; c < 2; ++c)
    {
      instance.in[c] = Material(c);
      instance.out[c].assign(static_cast<size_t>(blockSize), 0.0);
    }
  }
  size_t offset = 0;
  auto processRound = [&] {
    for (Instance& instance : instances)
    {
      double* inputs[2] = {instance.in[0].data() + offset, instance.in[1].data() + offset};
      double* outputs[2] = {instance.out[0].data(), instance.out[1].data()};
      instance.plugin->ProcessBlock(inputs, outputs, blockSize);
      benchmark::DoNotOptimize(outputs[0]);
      benchmark::DoNotOptimize(outputs[1]);
    }
    benchmark::ClobberMemory();
    offset += static_cast<size_t>(blockSize);
    if (offset == kMaterialFrames)
      offset = 0;
  };
  for (int i = 0; i < static_cast<int>(kSampleRate) / 2 / blockSize; ++i)
    processRound();
  for (auto _ : state)
    processRound();
  SetFrameCounters(state, blockSize * count);
}

const int kBlockSizes[] = {64, 256, 512};
constexpr int kInstances = 32;
constexpr int kInstancesBlock = 256;

void RegisterAll()
{
  for (const Setting& setting : kSettings)
    for (int blockSize : kBlockSizes)
    {
      const std::string name = std::string("ProcessBlock/") + setting.name + "/" + std::to_string(blockSize);
      benchmark::RegisterBenchmark(name.c_str(), ProcessBlockBench, setting, blockSize);
    }
  for (const Setting& setting : kSettings)
    for (int blockSize : kBlockSizes)
      if (setting.hasFloor)
      {
        const std::string name = std::string("LibmFloor/") + setting.name + "/" + std::to_string(blockSize);
        benchmark::RegisterBenchmark(name.c_str(), LibmFloorBench, setting, blockSize);
      }
  for (const Setting& setting : kSettings)
    if (setting.hasFloor)
      for (int count : {1, kInstances})
      {
        const std::string name = std::string("Instances/") + setting.name + "/" + std::to_string(kInstancesBlock) + "/" +
                                 std::to_string(count);
        benchmark::RegisterBenchmark(name.c_str(), InstancesBench, setting, kInstancesBlock, count);
      }
}

// Passes everything to the reporter the command line asked for, and keeps each benchmark's
// ns/frame (the median over repetitions, when there are several) for the summary.
class RecordingReporter : public benchmark::BenchmarkReporter
{
public:
  explicit RecordingReporter(benchmark::BenchmarkReporter* display) : mDisplay(display) {}

  bool ReportContext(const Context& context) override { return mDisplay->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
    {
      if (run.error_occurred)
        continue;
      const auto counter = run.counters.find("ns/frame");
      if (counter == run.counters.end())
        continue;
      // With --benchmark_report_aggregates_only only the aggregates arrive: keep the median.
      if (run.run_type == Run::RT_Iteration)
        mNsPerFrame[run.run_name.str()].push_back(counter->second.value);
      else if (run.aggregate_name == "median")
        mAggregateMedian[run.run_name.str()] = counter->second.value;
    }
    // The counters are rates so that the library divides by the measured time; once divided
    // they are plain numbers, and printed as rates they would carry a misleading "/s" or "s".
    std::vector<Run> shown = runs;
    for (Run& run : shown)
      for (auto& [name, counter] : run.counters)
        counter.flags = benchmark::Counter::kDefaults;
    mDisplay->ReportRuns(shown);
  }
  void Finalize() override { mDisplay->Finalize(); }

  // 0 when the benchmark did not run (filtered out).
  double MedianNsPerFrame(const std::string& name) const
  {
    const auto found = mNsPerFrame.find(name);
    if (found == mNsPerFrame.end() || found->second.empty())
    {
      const auto aggregate = mAggregateMedian.find(name);
      return aggregate == mAggregateMedian.end() ? 0.0 : aggregate->second;
    }
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  }

  // The fastest repetition: on a shared machine, the one least disturbed by other load. 0 when
  // only aggregates were reported.
  double MinNsPerFrame(const std::string& name) const
  {
    const auto found = mNsPerFrame.find(name);
    if (found == mNsPerFrame.end() || found->second.empty())
      return 0.0;
    return *std::min_element(found->second.begin(), found->second.end());
  }

private:
  benchmark::BenchmarkReporter* mDisplay;
  std::map<std::string, std::vector<double>> mNsPerFrame;
  std::map<std::string, double> mAggregateMedian;
};

void PrintSummary(const RecordingReporter& reporter, FILE* to)
{
  const double framePeriodNs = 1e9 / kSampleRate;
  std::fprintf(to, "\nSummary: ns per stereo frame (median and fastest of the repetitions), times faster than\n"
                   "real time at 48 kHz (from the median), and each row's ratio to its own libm floor\n");
  std::fprintf(to, "%-16s %6s %12s %12s %12s %13s %14s\n", "setting", "block", "median ns", "fastest ns",
               "x realtime", "/floor median", "/floor fastest");
  auto row = [&](const std::string& label, int blockSize, double ns, double minNs) {
    std::fprintf(to, "%-16s %6d %12.1f %12.1f %12.1f", label.c_str(), blockSize, ns, minNs, framePeriodNs / ns);
  };
  for (int blockSize : kBlockSizes)
    for (const Setting& setting : kSettings)
    {
      const std::string block = "/" + std::to_string(blockSize);
      const double ns = reporter.MedianNsPerFrame(std::string("ProcessBlock/") + setting.name + block);
      const double minNs = reporter.MinNsPerFrame(std::string("ProcessBlock/") + setting.name + block);
      const double floorNs = reporter.MedianNsPerFrame(std::string("LibmFloor/") + setting.name + block);
      const double floorMinNs = reporter.MinNsPerFrame(std::string("LibmFloor/") + setting.name + block);
      if (ns > 0.0)
      {
        row(setting.name, blockSize, ns, minNs);
        if (floorNs > 0.0)
          std::fprintf(to, " %13.2f", ns / floorNs);
        if (minNs > 0.0 && floorMinNs > 0.0)
          std::fprintf(to, " %14.2f", minNs / floorMinNs);
        std::fprintf(to, "\n");
      }
      if (floorNs > 0.0)
      {
        row(std::string(setting.name) + " floor", blockSize, floorNs, floorMinNs);
        std::fprintf(to, "\n");
      }
    }
  for (const Setting& setting : kSettings)
  {
    const std::string base = std::string("Instances/") + setting.name + "/" + std::to_string(kInstancesBlock) + "/";
    const double one = reporter.MinNsPerFrame(base + "1");
    const double many = reporter.MinNsPerFrame(base + std::to_string(kInstances));
    if (one > 0.0 && many > 0.0)
      std::fprintf(to, "%s, block %d: %d instances %.1f ns per instance frame, 1 instance %.1f: ratio %.2f (fastest)\n",
                   setting.name, kInstancesBlock, kInstances, many, one, many / one);
  }
  std::fprintf(to, "Targets: worst and default rows within 1.25x their own floors.\n");
}

} // namespace

int main(int argc, char** argv)
{
  // The summary goes with the console table; next to JSON or CSV on stdout it would break the
  // format, so it moves to stderr there.
  bool summaryToStderr = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
      summaryToStderr = true;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RegisterAll();

  RecordingReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, summaryToStderr ? stderr : stdout);
  benchmark::Shutdown();
  return 0;
}

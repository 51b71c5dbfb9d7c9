// Throughput of Corvale::ProcessBlock at 48 kHz stereo, and a floor under the heaviest
// setting: the cost of the libm calls of its shaper evaluations alone, 24 per stereo frame.
// After the run, the ratio of the heaviest setting to that floor is printed for each block
// size, so the two always come from the same run on the same machine.
//
// Counters: ns/frame is nanoseconds per stereo frame; xRealTime is how many times faster than
// a 48 kHz stream the work runs on one core. Both come from CPU time (the library's default),
// which other load on a shared machine disturbs less than wall-clock time.

#include "ProgramMaterial.h"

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
};

// The heaviest row: amplifier in with the mic voicing at the doubled rate, both filters in.
// 30 dB of gain drives the shaper into its knee with the -12 dBFS material.
const Setting kSettings[] = {
  {"default", {}},
  {"bypass", {{corvale::kPreampBypass, 0.0}, {corvale::kFilterBypass, 0.0}}},
  {"worst",
   {{corvale::kGain, 10.0},
    {corvale::kPreampBypass, 1.0},
    {corvale::kMicPre, 1.0},
    {corvale::kOversampling, 1.0},
    {corvale::kFilterBypass, 1.0},
    {corvale::kHpf, 2.0},   // 70 Hz
    {corvale::kLpf, 2.0}}}, // 6 kHz
};

// The worst row's drive: the drive smoother settles on 10^-2 and gain step 10 gives the integer
// factor 316, so A = 3.16 x.
constexpr double kWorstDrive = 0.01 * 316.0;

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

// The floor under the worst row: per stereo frame, 2 channels x 3 shaper evaluations (two
// doubled-rate sub-samples and the base-rate one) x the mic voicing's 3 tanh + 1 atan = 24
// calls, with arguments of the same size as the real ones (30 dB of gain makes A = 3.16 x; the
// spread of |A| over decades matches that of the chain's own calls). The arguments come from
// the input buffer, so the calls cannot be hoisted; their results are summed into the output
// buffer, so none can be dropped.
void LibmFloorBench(benchmark::State& state, int blockSize)
{
  const std::vector<double>& left = Material(0);
  const std::vector<double>& right = Material(1);
  std::vector<double> out(static_cast<size_t>(blockSize));

  auto shaperCalls = [](double A) {
    const double A2 = A * A;
    const double A3 = A * A2;
    const double A4 = A * A3;
    const double A7 = ((A4 * A) * A) * A;
    return ((std::tanh(A) + std::tanh(A2)) + std::tanh(A3)) + std::atan(A7);
  };

  // The three evaluations of a channel get three different arguments, as in the chain, where
  // the doubled-rate path sees the interpolator's delayed output and the base rate the input:
  // the previous frame, the point between this frame and the next, and this frame. Equal
  // arguments would let the compiler merge the calls, which it treats as pure.
  size_t offset = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < blockSize; ++i)
    {
      const size_t now = offset + static_cast<size_t>(i);
      const size_t previous = (now + kMaterialFrames - 1) % kMaterialFrames;
      const size_t next = (now + 1) % kMaterialFrames;
      double sum = 0.0;
      for (const std::vector<double>* channel : {&left, &right})
      {
        const std::vector<double>& x = *channel;
        sum += shaperCalls(kWorstDrive * x[previous]);
        sum += shaperCalls(kWorstDrive * (0.5 * (x[now] + x[next])));
        sum += shaperCalls(kWorstDrive * x[now]);
      }
      out[static_cast<size_t>(i)] = sum;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    offset += static_cast<size_t>(blockSize);
    if (offset == kMaterialFrames)
      offset = 0;
  }

  SetFrameCounters(state, blockSize);
}

const int kBlockSizes[] = {64, 512};

void RegisterAll()
{
  for (const Setting& setting : kSettings)
    for (int blockSize : kBlockSizes)
    {
      const std::string name = std::string("ProcessBlock/") + setting.name + "/" + std::to_string(blockSize);
      benchmark::RegisterBenchmark(name.c_str(), ProcessBlockBench, setting, blockSize);
    }
  for (int blockSize : kBlockSizes)
  {
    const std::string name = "LibmFloor/worst/" + std::to_string(blockSize);
    benchmark::RegisterBenchmark(name.c_str(), LibmFloorBench, blockSize);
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
                   "real time at 48 kHz (from the median), and the worst row's ratio to the libm floor\n");
  std::fprintf(to, "%-10s %6s %12s %12s %12s %13s %13s\n", "setting", "block", "median ns", "fastest ns",
               "x realtime", "/floor median", "/floor fastest");
  for (int blockSize : kBlockSizes)
  {
    const std::string floorName = "LibmFloor/worst/" + std::to_string(blockSize);
    const double floorNs = reporter.MedianNsPerFrame(floorName);
    const double floorMinNs = reporter.MinNsPerFrame(floorName);
    auto row = [&](const char* label, double ns, double minNs) {
      std::fprintf(to, "%-10s %6d %12.1f %12.1f %12.1f", label, blockSize, ns, minNs, framePeriodNs / ns);
    };
    for (const Setting& setting : kSettings)
    {
      const std::string name = std::string("ProcessBlock/") + setting.name + "/" + std::to_string(blockSize);
      const double ns = reporter.MedianNsPerFrame(name);
      if (ns <= 0.0)
        continue;
      const double minNs = reporter.MinNsPerFrame(name);
      row(setting.name, ns, minNs);
      if (std::strcmp(setting.name, "worst") == 0 && floorNs > 0.0)
      {
        std::fprintf(to, " %13.2f", ns / floorNs);
        if (minNs > 0.0 && floorMinNs > 0.0)
          std::fprintf(to, " %13.2f", minNs / floorMinNs);
      }
      std::fprintf(to, "\n");
    }
    if (floorNs > 0.0)
    {
      row("libm floor", floorNs, floorMinNs);
      std::fprintf(to, "\n");
    }
  }
  std::fprintf(to, "Product targets: worst row >= 15x real time, worst/floor <= 2.\n");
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

// A hot 7 kHz sine with oversampling off and on. Its harmonics above half the sample rate fold
// back into the audio band as tones at unrelated frequencies; the figure marks each of them.

#include "Figure.h"
#include "FftAnalysis.h"

#include <cmath>
#include <memory>
#include <set>

namespace analyze {

namespace {

using namespace corvale;

// The test tone. Only its harmonics at or above half the rate are measured as folded components.
constexpr double kTone = 7000.0;
// The sine's amplitude is 10^(-6/20), about 0.501. Conditions prints this level as "-6".
constexpr double kLevelDb = -6.0;
constexpr double kHotGain = 10; // "30dB"
// Harmonics 2 to 60 are considered; at 48 kHz the 60th is 420 kHz, folded many times over.
constexpr int kHighestOrder = 60;
// Below this the spectrum is the rounding of the arithmetic, not the plug-in.
constexpr double kFloorDb = -150.0;

// One oversampling setting. Its own job fills it through Measure, and Draw reads it afterwards.
struct Run
{
  double oversampling;
  Values values;
  std::vector<double> spectrumDb;
  std::vector<double> foldedDb; // per component, relative to the fundamental
  double aliasedDb = 0.0;       // all folded components together, relative to the fundamental
  double fundamentalDb = 0.0;   // the tone's own level out
};

// A harmonic order, the frequency it folds to in Hz, and the nearest bin of the analysis spectrum.
struct Component
{
  int order;
  double frequency;
  size_t bin;
};

// Shared through a shared_ptr by this figure's jobs and its drawing. The components are fixed
// before any run is measured.
struct Aliasing
{
  int rate;
  size_t frames;
  std::vector<Component> components;
  std::vector<Run> runs;
};

// The harmonics that land below half the rate only by folding, at distinct bins that are
// neither the tone nor one of its true harmonics.
std::vector<Component> FoldedComponents(int rate, double binWidth)
{
  // Bins a folded component must keep clear of: DC, the tone and each true harmonic below half the
  // rate. At 48 kHz with 4 Hz bins these are 0, 1750, 3500 and 5250.
  std::set<size_t> taken{0, static_cast<size_t>(std::lround(kTone / binWidth))};
  for (int h = 2; h * kTone < rate / 2.0; ++h)
    taken.insert(static_cast<size_t>(std::lround(h * kTone / binWidth)));
  std::vector<Component> components;
  for (int h = 2; h <= kHighestOrder; ++h)
  {
    if (h * kTone < rate / 2.0)
      continue;
    // Folding reduces the frequency modulo the rate, then mirrors the upper half. At 48 kHz, h=4
    // gives 28 kHz, mirrored to 20 kHz, and h=7 gives 49 kHz, which becomes 1 kHz.
    double f = std::fmod(h * kTone, static_cast<double>(rate));
    if (f > rate / 2.0)
      f = rate - f;
    const size_t bin = static_cast<size_t>(std::lround(f / binWidth));
    // A component is kept only when its bin is more than two window lobes from every taken bin.
    // When several harmonics land together, only the lowest order is kept, since it is taken
    // first.
    bool clear = true;
    for (size_t t : taken)
      clear = clear && (bin > t + 2 * WindowedSpectrum::kLobe || t > bin + 2 * WindowedSpectrum::kLobe);
    if (!clear)
      continue;
    taken.insert(bin);
    components.push_back({h, f, bin});
  }
  return components;
}

// Renders half a second of settling, rate/2 samples, ahead of the analysis frames. Only the last
// frames are analysed, so the start-up is left out.
void Measure(Run& run, const Aliasing& setup)
{
  const size_t settle = static_cast<size_t>(setup.rate / 2);
  const Rendered rendered =
    Render(run.values, Sine(kTone, std::pow(10.0, kLevelDb / 20.0), setup.rate, settle, setup.frames), setup.rate);
  const WindowedSpectrum spectrum(
    std::vector<double>(rendered.output.end() - static_cast<long>(setup.frames), rendered.output.end()));
  const double binWidth = static_cast<double>(setup.rate) / static_cast<double>(setup.frames);
  // Each component is read at its precomputed bin and divided by this amplitude, which gives its
  // level in dBc.
  const double fundamental = spectrum.ToneAmplitude(static_cast<size_t>(std::lround(kTone / binWidth)));
  double power = 0.0;
  for (const Component& c : setup.components)
  {
    const double amplitude = spectrum.ToneAmplitude(c.bin);
    // The components lie at distinct bins, so their squared amplitudes add up to a total power.
    power += amplitude * amplitude;
    run.foldedDb.push_back(Decibels(amplitude / fundamental));
  }
  run.fundamentalDb = Decibels(fundamental);
  // The 1e-30 floor keeps the logarithm finite when every component reads zero; it gives -300 dB
  // before the fundamental's level is taken off.
  run.aliasedDb = 10.0 * std::log10(std::max(power, 1e-30)) - Decibels(fundamental);
  for (size_t k = 0; k < spectrum.Bins(); ++k)
    run.spectrumDb.push_back(Decibels(spectrum.Amplitude(k)));
}

// What the runs were measured with, for the titles; one run means the oversampling was given.
std::string Conditions(const Values& values, size_t runs)
{
  return std::to_string(static_cast<int>(kLevelDb)) + " dBFS; " + SettingWords(values, {kOversampling}) +
         (runs == 1 ? std::string(values[kOversampling] != 0.0 ? "; oversampling on only, as given"
                                                              : "; oversampling off only, as given")
                    : std::string());
}

std::string RunName(const Run& run)
{
  return run.oversampling != 0.0 ? "Oversampling On" : "Oversampling Off";
}

Figure Draw(const Aliasing& setup)
{
  Figure out;
  // The title takes its settings from the first run.
  out.title = "Aliasing of a hot 7 kHz sine (" + Conditions(setup.runs.front().values, setup.runs.size()) + ")";
  out.explanation = "Harmonics above half the sample rate fold back as tones unrelated to the note (circled, "
                    "numbered by harmonic); 2x oversampling filters them out before they can fold.";
  const double binWidth = static_cast<double>(setup.rate) / static_cast<double>(setup.frames);
  Table spectrum;
  spectrum.columns.push_back("frequency_hz");
  for (const Run& run : setup.runs)
    spectrum.columns.push_back(run.oversampling != 0.0 ? "oversampling_on_db" : "oversampling_off_db");
  // Starts at bin 1, so DC stays out of the table and the plot. Each row is the bin's frequency
  // followed by one level per run.
  for (size_t k = 1; k < setup.runs.front().spectrumDb.size(); ++k)
  {
    std::vector<double> row{static_cast<double>(k) * binWidth};
    for (const Run& run : setup.runs)
      row.push_back(run.spectrumDb[k]);
    spectrum.Add(row);
  }
  Table components;
  components.columns = {"harmonic", "folded_to_hz"};
  for (const Run& run : setup.runs)
    components.columns.push_back(run.oversampling != 0.0 ? "oversampling_on_dbc" : "oversampling_off_dbc");
  for (size_t i = 0; i < setup.components.size(); ++i)
  {
    std::vector<double> row{static_cast<double>(setup.components[i].order), setup.components[i].frequency};
    for (const Run& run : setup.runs)
      row.push_back(run.foldedDb[i]);
    components.Add(row);
  }
  Table summary;
  summary.columns = {"setting", "aliased_total_dbc"};
  out.notes = "| setting | all folded components together |\n|---|---|\n";
  for (const Run& run : setup.runs)
  {
    summary.Add(RunName(run), {run.aliasedDb});
    char line[96];
    std::snprintf(line, sizeof line, "| %s | %.1f dB below the tone |\n", RunName(run).c_str(), -run.aliasedDb);
    out.notes += line;
  }
  // The figure is first run minus second run. With the 0-then-1 order asked for in PlanAliasing,
  // that is off minus on.
  if (setup.runs.size() == 2)
  {
    char line[96];
    std::snprintf(line, sizeof line, "\nOversampling lowers the folded components by %.1f dB.\n",
                  setup.runs[0].aliasedDb - setup.runs[1].aliasedDb);
    out.notes += line;
  }

  out.script = GnuplotScript(2400, 1400);
  out.script.Data("spectrum", spectrum);
  out.script.Data("components", components);
  // One panel per run, stacked vertically. The x axis runs in kHz up to half the rate, and levels
  // below the floor are drawn at the floor.
  out.script << "set multiplot layout " + std::to_string(setup.runs.size()) + ",1 title " + QuotedTitle(out.title) + " font ',26'"
             << "set xlabel 'Frequency (kHz)'"
             << "set xrange [0:" + std::to_string(setup.rate / 2000.0) + "]" << "set xtics 2" << "set mxtics 2"
             << "set yrange [" + std::to_string(kFloorDb) + ":10]" << "floor = " + std::to_string(kFloorDb)
             << "set ylabel 'Level (dBFS), floor " + std::to_string(static_cast<int>(kFloorDb)) + "'"
             << "set key outside right top vertical";
  for (size_t r = 0; r < setup.runs.size(); ++r)
  {
    const Run& run = setup.runs[r];
    // In the spectrum block, column 1 is frequency, so run r's level is column r+2. In the
    // components block, columns 1 and 2 are harmonic and frequency, so run r's dBc is column r+3.
    const std::string level = std::to_string(r + 2);
    // Only circles above -140 dBFS get a harmonic number, so the ones sunk at the floor stay
    // unlabelled.
    const std::string dbc = std::to_string(r + 3);
    // The circles sit on the measured level: the component's dBc plus the tone's level.
    out.script << "set title " + Quoted(RunName(run)) << "tone = " + std::to_string(run.fundamentalDb)
               << "plot $spectrum using ($1/1000):(column(" + level + ") < floor ? floor : column(" + level + ")) with lines lw 1.2 lc rgb '#1f4e9c' title 'output spectrum', "
                    "$components using ($2/1000):(column(" + dbc + ")+tone) with points pt 6 ps 2.2 lw 2 lc rgb '#d62728' title 'folded harmonics', "
                    "$components using ($2/1000):(column(" + dbc + ")+tone):(column(" + dbc +
                    ")+tone > -140 ? sprintf('%d', $1) : '') with labels offset 0,1.4 font ',16' tc rgb '#d62728' notitle";
  }
  out.script << "unset multiplot";
  out.tables.push_back(std::move(spectrum));
  out.tables.push_back(std::move(components));
  out.tables.push_back(std::move(summary));
  // Names the tables after the first one, matching the list given for this figure in PlanAliasing.
  out.tableSuffixes = {"components", "summary"};
  return out;
}

// The sweep as a spectrogram: short windowed spectra one after another.
struct SweepRun
{
  double oversampling;
  Values values;
  std::vector<std::vector<double>> framesDb; // [frame][bin]
};

struct SweepSetup
{
  int rate;
  size_t frameLength;
  std::vector<SweepRun> runs;
};

constexpr double kSweepFrom = 1000.0;
constexpr double kSweepTo = 20000.0;
constexpr double kSweepSeconds = 2.0;
constexpr int kSweepFolds = 5; // harmonics whose folded paths are drawn

void MeasureSweep(SweepRun& run, const SweepSetup& setup)
{
  const Rendered rendered = Render(
    run.values, Sweep(kSweepFrom, kSweepTo, std::pow(10.0, kLevelDb / 20.0), setup.rate, kSweepSeconds), setup.rate);
  // Half-overlapping frames; the reported latency is taken off so time lines up with the input.
  const size_t hop = setup.frameLength / 2;
  // Frames start at the reported latency and stop at the last full frame. With the hop at half a
  // frame, neighbouring frames share half their samples.
  for (size_t start = static_cast<size_t>(rendered.latency); start + setup.frameLength <= rendered.output.size(); start += hop)
  {
    const WindowedSpectrum spectrum(std::vector<double>(rendered.output.begin() + static_cast<long>(start),
                                                        rendered.output.begin() + static_cast<long>(start + setup.frameLength)));
    std::vector<double> levels;
    for (size_t k = 0; k < spectrum.Bins(); ++k)
      levels.push_back(Decibels(spectrum.Amplitude(k)));
    run.framesDb.push_back(std::move(levels));
  }
}

double Fold(double f, int rate)
{
  f = std::fmod(f, static_cast<double>(rate));
  return f > rate / 2.0 ? rate - f : f;
}

Figure DrawSweep(const SweepSetup& setup)
{
  Figure out;
  out.title = "Aliasing of a hot sweep, 1 kHz to 20 kHz (" + Conditions(setup.runs.front().values, setup.runs.size()) + ")";
  out.explanation = "Time runs left to right: the rising lines are the sweep and its true harmonics; the falling "
                    "and bouncing lines (dashed paths for harmonics 2-5) are aliases; oversampling clears those of the low harmonics.";
  const double binWidth = static_cast<double>(setup.rate) / static_cast<double>(setup.frameLength);
  // Each frame is placed at its centre, f times the hop plus half a frame. At 48 kHz with 1024
  // samples, both the hop and the first centre are about 10.7 ms.
  const double hopSeconds = static_cast<double>(setup.frameLength / 2) / setup.rate;
  const double centre = static_cast<double>(setup.frameLength) / 2.0 / setup.rate;
  Table image;
  image.columns = {"time_s", "frequency_hz"};
  for (const SweepRun& run : setup.runs)
    image.columns.push_back(run.oversampling != 0.0 ? "oversampling_on_db" : "oversampling_off_db");
  const size_t frames = setup.runs.front().framesDb.size();
  for (size_t f = 0; f < frames; ++f)
    for (size_t k = 0; k < setup.runs.front().framesDb[f].size(); ++k)
    {
      std::vector<double> row{static_cast<double>(f) * hopSeconds + centre, static_cast<double>(k) * binWidth};
      for (const SweepRun& run : setup.runs)
        row.push_back(f < run.framesDb.size() ? run.framesDb[f][k] : NAN);
      image.Add(row);
    }
  // Where harmonics 2-5 land once folded: drawn only while they are above half the rate.
  Table folds;
  folds.columns.push_back("time_s");
  for (int h = 2; h <= kSweepFolds; ++h)
    folds.columns.push_back("h" + std::to_string(h) + "_folded_hz");
  // The exponential rate from 1 kHz to 20 kHz in 2 s is ln(20)/2, about 1.498 per second. The
  // sweep frequency at t is then 1 kHz times e^(growth t).
  const double growth = std::log(kSweepTo / kSweepFrom) / kSweepSeconds;
  // 401 sample times spread over the 2 seconds.
  for (int i = 0; i <= 400; ++i)
  {
    const double t = kSweepSeconds * i / 400.0;
    std::vector<double> row{t};
    for (int h = 2; h <= kSweepFolds; ++h)
    {
      const double f = h * kSweepFrom * std::exp(growth * t);
      // NaN leaves a gap in the path while the harmonic is still below half the rate. At 48 kHz,
      // harmonic 2 reaches 24 kHz at about 1.66 s.
      row.push_back(f > setup.rate / 2.0 ? Fold(f, setup.rate) : NAN);
    }
    folds.Add(row);
  }

  out.script = GnuplotScript(2400, 1500);
  out.script.Data("image", image);
  out.script.Data("folds", folds);
  out.script << "set multiplot layout " + std::to_string(setup.runs.size()) + ",1 title " + QuotedTitle(out.title) + " font ',26'"
             << "set xlabel 'Time (s)'" << "set ylabel 'Frequency (kHz)'" << "set xrange [0:" + std::to_string(kSweepSeconds) + "]"
             << "set yrange [0:" + std::to_string(setup.rate / 2000.0) + "]" << "set cbrange [-140:0]"
             << "set cblabel 'Level (dBFS)'" << "set palette defined (0 'white', 0.35 '#9ecae1', 0.6 '#3182bd', 0.8 '#e6550d', 1 '#7f0000')"
             << "set grid front" << "set key outside right top vertical";
  for (size_t r = 0; r < setup.runs.size(); ++r)
  {
    // Run r's levels are column r+3 of the image table, after time and frequency.
    std::string plot = "plot $image using 1:($2/1000):" + std::to_string(r + 3) + " with image notitle";
    for (int h = 2; h <= kSweepFolds; ++h)
      plot += ", $folds using 1:(column(" + std::to_string(h) + ")/1000) with lines dt 2 lw 1.2 lc rgb 'black' " +
              (h == 2 ? "title 'folded paths of harmonics 2-5'" : "notitle");
    out.script << "set title " + Quoted(setup.runs[r].oversampling != 0.0 ? "Oversampling On" : "Oversampling Off") << plot;
  }
  out.script << "unset multiplot";
  out.tables.push_back(std::move(image));
  out.tables.push_back(std::move(folds));
  out.tableSuffixes = {"folds"};
  return out;
}

} // namespace

// Queues one job per run for each of the two figures. The jobs keep raw pointers into the shared
// setups, which the figures' closures keep alive, so the run vectors must not grow once those
// pointers are taken.
void PlanAliasing(Plan& plan, const Pins& pins)
{
  auto setup = std::make_shared<Aliasing>();
  setup->rate = plan.rate;
  // The analysis lasts a quarter second (4 Hz bins) when the rate divides by 4, otherwise a full
  // second (1 Hz bins). Either way the 7 kHz tone falls exactly on a bin.
  setup->frames = static_cast<size_t>(plan.rate % 4 == 0 ? plan.rate / 4 : plan.rate);
  setup->components = FoldedComponents(plan.rate, static_cast<double>(plan.rate) / static_cast<double>(setup->frames));
  // One run for each oversampling value the pins allow out of off and on, each with the hot gain
  // applied.
  for (double oversampling : pins.Sweep(kOversampling, {0, 1}))
    setup->runs.push_back({oversampling, pins.Apply(With({{kGain, kHotGain}, {kOversampling, oversampling}})), {}, {}});
  for (Run& run : setup->runs)
  {
    Run* r = &run;
    Aliasing* s = setup.get();
    // The first value is the job's expected cost: the analysis length in seconds plus the
    // half-second settle.
    plan.jobs.push_back({static_cast<double>(setup->frames) / plan.rate + 0.5, [r, s] { Measure(*r, *s); }});
  }
  plan.figures.push_back({"aliasing-7k", {"components", "summary"}, [setup] { return Draw(*setup); }});

  auto sweep = std::make_shared<SweepSetup>();
  sweep->rate = plan.rate;
  // About 21 ms frames at 48 kHz: fine enough in time to follow the sweep, 47 Hz bins.
  sweep->frameLength = 1024;
  // The frame length doubles from 1024 until it covers at least 1/48 s. At 96 kHz it becomes 2048,
  // so the bins stay near 47 Hz.
  while (static_cast<double>(sweep->frameLength) < plan.rate / 48.0)
    sweep->frameLength *= 2;
  // The sweep reuses the 7 kHz runs' settings, so both figures cover the same oversampling cases.
  for (const Run& run : setup->runs)
    sweep->runs.push_back({run.oversampling, run.values, {}});
  for (SweepRun& run : sweep->runs)
  {
    SweepRun* r = &run;
    SweepSetup* s = sweep.get();
    // Expected cost is the length of the sweep.
    plan.jobs.push_back({kSweepSeconds, [r, s] { MeasureSweep(*r, *s); }});
  }
  plan.figures.push_back({"aliasing-sweep", {"folds"}, [sweep] { return DrawSweep(*sweep); }});
}

} // namespace analyze

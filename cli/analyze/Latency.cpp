// The latency each processing row reports to the host, beside the group delay measured from
// its impulse response: where the two agree, a host's delay compensation lines the track up.

#include "Figure.h"
#include "FftAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace analyze {

namespace {

using namespace corvale;

struct Row
{
  std::string name;
  Values values;
  int reported = 0;
  std::vector<double> delay; // at the figure's bins, in samples
  double delayAt1k = 0.0;
  double delayAt10k = 0.0;
};

struct Rows
{
  int rate;
  size_t frames;
  std::vector<size_t> bins;
  std::vector<Row> rows;
};

// A row named by what delays the signal in it: oversampling (only with the amplifier in) and
// the filters with their low-pass position, or neither.
std::string RowName(const Values& values)
{
  const bool amplifier = values[kPreampBypass] != 0.0;
  const bool filters = values[kFilterBypass] != 0.0;
  std::string name = amplifier ? (values[kOversampling] != 0.0 ? "amplifier oversampled" : "amplifier, not oversampled")
                               : "amplifier out";
  name += filters ? ", filters in, low-pass " + ValueText(kLpf, values[kLpf]) : ", filters out";
  return name;
}

Figure Draw(const Rows& setup)
{
  Figure out;
  out.title = "Reported latency and measured group delay of each processing row";
  out.explanation = "The delay the plug-in reports to the host (dashed) against the group delay measured from its "
                    "impulse response; the rise at the bottom is the phase of the subsonic high-pass.";
  Table delays;
  delays.columns.push_back("frequency_hz");
  for (size_t r = 0; r < setup.rows.size(); ++r)
    delays.columns.push_back("row" + std::to_string(r + 1) + "_samples");
  for (size_t i = 0; i < setup.bins.size(); ++i)
  {
    std::vector<double> row{static_cast<double>(setup.bins[i]) * setup.rate / static_cast<double>(setup.frames)};
    for (const Row& r : setup.rows)
      row.push_back(r.delay[i]);
    delays.Add(row);
  }
  Table summary;
  summary.columns = {"row", "reported_latency_samples", "group_delay_1khz_samples", "group_delay_10khz_samples"};
  out.notes = "| row | setting | reported latency | group delay at 1 kHz | at 10 kHz |\n|---|---|---|---|---|\n";
  for (size_t r = 0; r < setup.rows.size(); ++r)
  {
    const Row& row = setup.rows[r];
    summary.Add(row.name, {static_cast<double>(row.reported), row.delayAt1k, row.delayAt10k});
    char line[256];
    std::snprintf(line, sizeof line, "| %zu | %s | %d | %.2f | %.2f |\n", r + 1, row.name.c_str(), row.reported,
                  row.delayAt1k, row.delayAt10k);
    out.notes += line;
  }
  out.script.Data("delay", delays);
  int highest = 0;
  for (const Row& row : setup.rows)
    highest = std::max(highest, row.reported);
  out.script << LogFrequencyAxis(std::min(20000.0, setup.rate / 2.0)) << "set ylabel 'Delay (samples)'"
             << "set yrange [-5:" + std::to_string(highest + 40) + "]" << "set title " + QuotedTitle(out.title)
             << "set key top right font ',18'";
  std::string plot = "plot ";
  for (size_t r = 0; r < setup.rows.size(); ++r)
  {
    const std::string n = std::to_string(r + 1);
    // Earlier rows drawn wider, so that a later row with the same delay leaves them visible.
    char width[16];
    std::snprintf(width, sizeof width, "%.1f", std::max(1.5, 5.0 - 0.7 * static_cast<double>(r)));
    plot += (r ? ", " : "") + std::string("$delay using 1:") + std::to_string(r + 2) + " with lines lw " + width + " lc " + n +
            " title " + Quoted(n + ": " + setup.rows[r].name) + ", " + std::to_string(setup.rows[r].reported) +
            " with lines dt 2 lw 1.5 lc " + n + " notitle";
  }
  out.script << plot;
  out.tables.push_back(std::move(delays));
  out.tables.push_back(std::move(summary));
  out.tableSuffixes = {"rows"};
  return out;
}

} // namespace

void PlanLatency(Plan& plan, const Pins& pins)
{
  auto setup = std::make_shared<Rows>();
  setup->rate = plan.rate;
  setup->frames = ImpulseFrames(plan.rate);
  setup->bins = LogBins(plan.rate, setup->frames, 48);
  // The rows go through what adds delay: the amplifier's oversampling filters, the low-pass
  // network's phase, both together, and neither.
  const std::vector<Values> rows = {
    With({}),
    With({{kOversampling, 1}}),
    With({{kPreampBypass, 0}, {kFilterBypass, 1}}),
    With({{kPreampBypass, 0}, {kFilterBypass, 1}, {kLpf, 1}}),
    With({{kFilterBypass, 1}, {kLpf, 1}, {kOversampling, 1}}),
    With({{kPreampBypass, 0}}),
  };
  // Fixed parameters can make rows the same (a low-pass position with the filters out is no
  // low-pass at all); each is shown once, named by what it is once the fixed values are in.
  for (const Values& values : rows)
  {
    const Values pinned = pins.Apply(values);
    const std::string name = RowName(pinned);
    bool seen = false;
    for (const Row& row : setup->rows)
      seen = seen || row.name == name;
    if (!seen)
      setup->rows.push_back({name, pinned, 0, {}, 0.0, 0.0});
  }
  for (Row& row : setup->rows)
  {
    Row* r = &row;
    Rows* s = setup.get();
    plan.jobs.push_back({static_cast<double>(setup->frames) / plan.rate, [r, s] {
                           // Small enough for the amplifier to stay linear when it is in.
                           const double amplitude = r->values[kPreampBypass] != 0.0 ? 1e-4 : 1.0;
                           const Rendered rendered = Render(r->values, Impulse(amplitude, s->frames), s->rate);
                           r->reported = rendered.latency;
                           const TransferFunction h = Transfer(rendered.output);
                           for (size_t bin : s->bins)
                             r->delay.push_back(h.groupDelay[bin]);
                           const double binWidth = static_cast<double>(s->rate) / static_cast<double>(s->frames);
                           r->delayAt1k = h.groupDelay[static_cast<size_t>(std::lround(1000.0 / binWidth))];
                           r->delayAt10k = h.groupDelay[static_cast<size_t>(std::lround(10000.0 / binWidth))];
                         }});
  }
  plan.figures.push_back({"latency", {"rows"}, [setup] { return Draw(*setup); }});
}

} // namespace analyze

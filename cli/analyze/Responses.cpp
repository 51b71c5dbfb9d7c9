// Magnitude responses from impulse responses: every high-pass and low-pass position with the
// filter section in and the amplifier out, and the chain with nothing switched on.

#include "Figure.h"
#include "FftAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace analyze {

namespace {

using namespace corvale;

struct Curve
{
  std::string name;
  Values values;
  std::vector<double> magnitudeDb; // at the figure's bins
};

struct ResponseFigure
{
  std::string title;
  std::string explanation;
  double bottomDb;
  double topDb;
  std::string key; // where the legend goes, clear of the curves
  std::vector<Curve> curves;
};

// The amplifier is out for these figures, and the chain is linear: the impulse can be full
// scale. Should the user put the amplifier in, a small impulse keeps it in its linear range.
double ImpulseAmplitude(const Values& values)
{
  return values[kPreampBypass] != 0.0 ? 1e-4 : 1.0;
}

void AddFigure(Plan& plan, const std::string& name, std::shared_ptr<ResponseFigure> figure)
{
  const int rate = plan.rate;
  const size_t frames = ImpulseFrames(rate);
  const std::vector<size_t> bins = LogBins(rate, frames, 160);
  for (Curve& curve : figure->curves)
  {
    Curve* target = &curve;
    plan.jobs.push_back({static_cast<double>(frames) / rate, [target, rate, frames, bins] {
                           const double amplitude = ImpulseAmplitude(target->values);
                           const Rendered rendered = Render(target->values, Impulse(amplitude, frames), rate);
                           const TransferFunction h = Transfer(rendered.output);
                           for (size_t bin : bins)
                             target->magnitudeDb.push_back(Decibels(std::abs(h.response[bin]) / amplitude));
                         }});
  }
  plan.figures.push_back({name, {}, [figure, bins, rate, frames] {
                            Figure out;
                            out.title = figure->title;
                            out.explanation = figure->explanation;
                            Table table;
                            table.columns.push_back("frequency_hz");
                            for (const Curve& curve : figure->curves)
                            {
                              std::string column = curve.name + "_db";
                              std::replace(column.begin(), column.end(), ' ', '_');
                              table.columns.push_back(column);
                            }
                            for (size_t i = 0; i < bins.size(); ++i)
                            {
                              std::vector<double> row{static_cast<double>(bins[i]) * rate / static_cast<double>(frames)};
                              for (const Curve& curve : figure->curves)
                                row.push_back(curve.magnitudeDb[i]);
                              table.Add(row);
                            }
                            out.script.Data("response", table);
                            out.script << LogFrequencyAxis(std::min(20000.0, rate / 2.0))
                                       << "set ylabel 'Level (dB)'"
                                       << "set yrange [" + std::to_string(figure->bottomDb) + ":" +
                                            std::to_string(figure->topDb) + "]"
                                       << "set title " + Quoted(figure->title)
                                       << "set key " + figure->key;
                            std::string plot = "plot ";
                            for (size_t c = 0; c < figure->curves.size(); ++c)
                              plot += (c ? ", " : "") + std::string("$response using 1:") + std::to_string(c + 2) +
                                      " with lines lw 1.6 title " + Quoted(figure->curves[c].name);
                            out.script << plot;
                            out.tables.push_back(std::move(table));
                            return out;
                          }});
}

} // namespace

void PlanResponses(Plan& plan, const Pins& pins)
{
  // The section in, the amplifier out: what is heard is the filter with the fixed colouring
  // around it, as in the plug-in.
  auto sectionIn = [&](EParams swept, double value) {
    Values values = With({{kPreampBypass, 0}, {kFilterBypass, 1}, {kHpf, 0}, {kLpf, 0}});
    values[swept] = value;
    return pins.Apply(values);
  };

  struct Filter
  {
    const char* name;
    EParams index;
    const char* title;
    const char* explanation;
    const char* key;
  };
  const Filter filters[] = {
    {"response-highpass", kHpf, "High-pass positions (filter section in, amplifier out)",
     "Each Highpass Filter position; the third-order network rolls off at 18 dB per octave below its corner, "
     "and OFF still keeps the gentle 11 Hz subsonic filter.",
     "bottom right"},
    {"response-lowpass", kLpf, "Low-pass positions (filter section in, amplifier out)",
     "Each Lowpass Filter position; a second-order roll-off of 12 dB per octave with a slight lift just below "
     "the corner.",
     "bottom left"},
  };
  for (const Filter& filter : filters)
  {
    auto figure = std::make_shared<ResponseFigure>();
    figure->title = filter.title;
    figure->explanation = filter.explanation;
    figure->bottomDb = -48;
    figure->topDb = 6;
    figure->key = filter.key;
    for (double position : pins.Sweep(filter.index, {0, 1, 2, 3, 4}))
      figure->curves.push_back({ValueText(filter.index, position), sectionIn(filter.index, position), {}});
    AddFigure(plan, filter.name, figure);
  }

  auto colouring = std::make_shared<ResponseFigure>();
  const bool own = pins.Fixed(kHpf) || pins.Fixed(kLpf) || pins.Fixed(kOutput) || pins.Fixed(kFilterBypass) ||
                   pins.Fixed(kPreampBypass);
  colouring->title = own ? "The chain with the settings given" : "Fixed colouring (filters OFF, amplifier out)";
  colouring->explanation = "The tone the channel always adds: the shelves and bells before and after the amplifier "
                           "nearly cancel, leaving about +0.4 dB through the mids with a small rise near 130 Hz, a "
                           "gentle ease-off in the top octave (-1 dB at 20 kHz) and the subsonic filter below 30 Hz.";
  colouring->bottomDb = -4;
  colouring->topDb = 4;
  colouring->key = "bottom left";
  colouring->curves.push_back({"fixed colouring", sectionIn(kHpf, pins.Sweep(kHpf, {0}).front()), {}});
  AddFigure(plan, "response-colouring", colouring);
}

} // namespace analyze

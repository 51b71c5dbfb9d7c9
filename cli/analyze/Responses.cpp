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
  bool measureCorners = false; // a table of each curve's -3 dB point and slope in the notes
  bool lowPass = false;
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

// The level of a curve at `f` Hz, read between the figure's bins on a log frequency scale.
double LevelAt(const Curve& curve, const std::vector<double>& frequencies, double f)
{
  if (f <= frequencies.front())
    return curve.magnitudeDb.front();
  for (size_t i = 1; i < frequencies.size(); ++i)
    if (f <= frequencies[i])
    {
      const double t = std::log(f / frequencies[i - 1]) / std::log(frequencies[i] / frequencies[i - 1]);
      return curve.magnitudeDb[i - 1] + t * (curve.magnitudeDb[i] - curve.magnitudeDb[i - 1]);
    }
  return curve.magnitudeDb.back();
}

// Where a curve, walked from 1 kHz towards the filter's stop band, first falls 3 dB below its
// level at 1 kHz; 0 when it stays within 3 dB over the band.
double MinusThreeDb(const Curve& curve, const std::vector<double>& frequencies, bool lowPass)
{
  const double reference = LevelAt(curve, frequencies, 1000.0) - 3.0;
  const size_t start = static_cast<size_t>(std::lower_bound(frequencies.begin(), frequencies.end(), 1000.0) -
                                           frequencies.begin());
  const long step = lowPass ? 1 : -1;
  for (long i = static_cast<long>(start); i >= 0 && i < static_cast<long>(frequencies.size()); i += step)
  {
    const size_t k = static_cast<size_t>(i);
    if (curve.magnitudeDb[k] < reference)
    {
      // Between this bin and its neighbour towards 1 kHz, on a log frequency scale.
      const size_t j = static_cast<size_t>(i - step);
      const double t = (reference - curve.magnitudeDb[j]) / (curve.magnitudeDb[k] - curve.magnitudeDb[j]);
      return frequencies[j] * std::pow(frequencies[k] / frequencies[j], t);
    }
  }
  return 0.0;
}

// The measured corner of every position and how steeply it falls in the last octave of the
// band on its stop-band side (40 to 20 Hz for the high-pass, 10 to 20 kHz for the low-pass):
// the slope a listener meets, whatever the order of the network.
std::string CornerTable(const ResponseFigure& figure, const std::vector<size_t>& bins, int rate, size_t frames)
{
  std::vector<double> frequencies;
  for (size_t bin : bins)
    frequencies.push_back(static_cast<double>(bin) * rate / static_cast<double>(frames));
  const double edge = figure.lowPass ? frequencies.back() : frequencies.front();
  const double inner = figure.lowPass ? edge / 2.0 : edge * 2.0;
  auto hertz = [](double f) {
    char text[32];
    std::snprintf(text, sizeof text, f >= 1000.0 ? "%g kHz" : "%g Hz", std::round(f >= 1000.0 ? f / 100.0 : f) / (f >= 1000.0 ? 10.0 : 1.0));
    return std::string(text);
  };
  const std::string heading =
    "| position | -3 dB point (from the level at 1 kHz) | fall from " + hertz(inner) + " to " + hertz(edge) + " |\n|---|---|---|\n";
  std::string text = heading;
  for (const Curve& curve : figure.curves)
  {
    const double corner = MinusThreeDb(curve, frequencies, figure.lowPass);
    char cornerText[48] = "outside 20 Hz-20 kHz";
    if (corner > 0.0)
      std::snprintf(cornerText, sizeof cornerText, corner >= 1000.0 ? "%.2f kHz" : "%.1f Hz",
                    corner >= 1000.0 ? corner / 1000.0 : corner);
    char slopeText[48];
    std::snprintf(slopeText, sizeof slopeText, "%.1f dB", LevelAt(curve, frequencies, inner) - LevelAt(curve, frequencies, edge));
    text += "| " + curve.name + " | " + cornerText + " | " + slopeText + " |\n";
  }
  return text;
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
                                       << "set title " + QuotedTitle(figure->title)
                                       << "set key " + figure->key;
                            std::string plot = "plot ";
                            for (size_t c = 0; c < figure->curves.size(); ++c)
                              plot += (c ? ", " : "") + std::string("$response using 1:") + std::to_string(c + 2) +
                                      " with lines lw 1.6 title " + Quoted(figure->curves[c].name);
                            out.script << plot;
                            if (figure->measureCorners)
                              out.notes = CornerTable(*figure, bins, rate, frames);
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
    const char* swept; // "High-pass positions"
    const char* pinned; // "High-pass at "
    const char* explanation;
    const char* key;
    bool lowPass;
  };
  const Filter filters[] = {
    {"response-highpass", kHpf, "High-pass positions", "High-pass at ",
     "Each Highpass Filter position. The network is third-order, but its third pole sits far below the audio band: "
     "over the band each position falls at the second-order slope the table measures, and OFF still keeps the gentle "
     "11 Hz subsonic filter.",
     "bottom right", false},
    {"response-lowpass", kLpf, "Low-pass positions", "Low-pass at ",
     "Each Lowpass Filter position; a second-order roll-off with a slight lift just below the corner.",
     "bottom left", true},
  };
  // With the section switched out every position sounds the same: the figure would show one
  // curve under many names, so it is left out.
  const bool sectionOut = pins.Fixed(kFilterBypass) && pins.Apply(DefaultValues())[kFilterBypass] == 0.0;
  for (const Filter& filter : filters)
  {
    if (sectionOut)
      continue;
    auto figure = std::make_shared<ResponseFigure>();
    const std::vector<double> positions = pins.Sweep(filter.index, {0, 1, 2, 3, 4});
    const Values shown = sectionIn(filter.index, positions.front());
    const std::string setting = SettingWords(shown, {filter.index});
    figure->title = pins.Fixed(filter.index)
                      ? filter.pinned + ValueText(filter.index, positions.front()) + ", the one position given (" + setting + ")"
                      : filter.swept + std::string(" (") + setting + ")";
    figure->explanation = filter.explanation;
    figure->measureCorners = true;
    figure->lowPass = filter.lowPass;
    figure->bottomDb = -48;
    figure->topDb = 6;
    figure->key = filter.key;
    for (double position : positions)
      figure->curves.push_back({ValueText(filter.index, position), sectionIn(filter.index, position), {}});
    AddFigure(plan, filter.name, figure);
  }

  auto colouring = std::make_shared<ResponseFigure>();
  const Values chain = sectionIn(kHpf, pins.Sweep(kHpf, {0}).front());
  const bool own = pins.Fixed(kHpf) || pins.Fixed(kLpf) || pins.Fixed(kOutput) || pins.Fixed(kFilterBypass) ||
                   pins.Fixed(kPreampBypass) || pins.Fixed(kPhase);
  colouring->title = own ? "The chain with the settings given (" + SettingWords(chain) + ")"
                         : "Fixed colouring (filters OFF, amplifier out)";
  colouring->explanation = "The tone the channel always adds: the shelves and bells before and after the amplifier "
                           "nearly cancel, leaving about +0.4 dB through the mids with a small rise near 130 Hz, a "
                           "gentle ease-off in the top octave (-1 dB at 20 kHz) and the subsonic filter below 30 Hz.";
  if (own)
    colouring->explanation = "The response of the whole chain with the settings given: the fixed colouring together "
                             "with whatever the settings switch in.";
  // The colouring alone stays within a few dB; a filter switched in falls far beyond that.
  colouring->bottomDb = own ? -48 : -4;
  colouring->topDb = own ? 6 : 4;
  colouring->key = "bottom left";
  colouring->curves.push_back({own ? "the settings given" : "fixed colouring", chain, {}});
  AddFigure(plan, "response-colouring", colouring);
}

} // namespace analyze

// A 1 kHz sine at a ladder of input levels through every gain step and both voicings: the
// harmonic spectra, THD+N and harmonics 2-5, and the output level against the input level.

#include "Figure.h"
#include "FftAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace analyze {

namespace {

using namespace corvale;

// At 4 Hz bins this tone falls on bin 250; at 1 Hz bins, on bin 1000.
constexpr double kTone = 1000.0;
constexpr int kHarmonics = 5;

struct Point
{
  double gain = 0.0;
  double voicing = 0.0;
  double levelDb = 0.0;
  Values values{};
  // Results, as amplitudes (1.0 = full-scale sine).
  double fundamental = 0.0;
  // Indexed by harmonic number, so entries 2 to kHarmonics are filled.
  double harmonics[kHarmonics + 1] = {};
  double thdPlusNoise = 0.0; // everything in 20 Hz-20 kHz but the fundamental, over it
  std::vector<double> spectrumDb; // kept for the levels the spectra show
};

struct LevelSweep
{
  int rate;
  size_t frames; // analysed
  std::vector<double> gains;
  std::vector<double> voicings;
  std::vector<double> levels;
  std::vector<Point> points;

  // Compares exactly, since callers pass values taken from the same vectors the points were built
  // from. With no match it returns the first point.
  const Point& At(double gain, double voicing, double level) const
  {
    for (const Point& p : points)
      if (p.gain == gain && p.voicing == voicing && p.levelDb == level)
        return p;
    return points.front();
  }
  double BinWidth() const { return static_cast<double>(rate) / static_cast<double>(frames); }
};

// These levels must lie on the sweep's 2 dB ladder from -60 to 0, or At would not find their
// points.
const std::vector<double> kSpectrumLevels = {-24, -12, 0};
// Below this the spectrum is the rounding of the arithmetic, not the plug-in: the figures stop
// there and say so.
constexpr double kFloorDb = -150.0;
// The point shapes that mark each level's harmonics: told apart where the lines overlap.
const char* const kLevelPoints[] = {"pt 7 ps 1.6", "pt 5 ps 1.4", "pt 9 ps 1.8"};

std::string VoicingName(double voicing)
{
  return voicing != 0.0 ? "mic" : "line";
}

void Measure(Point& p, int rate, size_t frames, bool keepSpectrum)
{
  // Half a second of tone runs before the analysed frames, and only the last frames of the output
  // are windowed.
  const size_t settle = static_cast<size_t>(rate / 2);
  const Rendered rendered = Render(p.values, Sine(kTone, std::pow(10.0, p.levelDb / 20.0), rate, settle, frames), rate);
  const WindowedSpectrum spectrum(std::vector<double>(rendered.output.end() - static_cast<long>(frames), rendered.output.end()));
  const double binWidth = static_cast<double>(rate) / static_cast<double>(frames);
  const size_t fundamental = static_cast<size_t>(std::lround(kTone / binWidth));
  p.fundamental = spectrum.ToneAmplitude(fundamental);
  for (int h = 2; h <= kHarmonics; ++h)
    p.harmonics[h] = h * kTone < rate / 2.0 - 4 * binWidth ? spectrum.ToneAmplitude(fundamental * static_cast<size_t>(h)) : NAN;
  const size_t low = static_cast<size_t>(std::ceil(20.0 / binWidth));
  const size_t high = static_cast<size_t>(std::floor(std::min(20000.0, rate / 2.0) / binWidth)) + 1;
  // Everything in band minus the fundamental's lobe. At 48 kHz with 4 Hz bins, that is bins 5 to
  // 5000 less bins 247 to 253. Rounding can push the difference below zero, which max clamps.
  const double rest = spectrum.BandPower(low, high) - spectrum.BandPower(fundamental - WindowedSpectrum::kLobe,
                                                                         fundamental + WindowedSpectrum::kLobe + 1);
  p.thdPlusNoise = std::sqrt(std::max(rest, 0.0)) / p.fundamental;
  if (keepSpectrum)
    for (size_t k = 0; k < spectrum.Bins(); ++k)
      p.spectrumDb.push_back(Decibels(spectrum.Amplitude(k)));
}

// Line and mic voicings side by side, one panel each.
void Panels(GnuplotScript& script, size_t count, const std::string& title)
{
  // One panel per voicing; each following plot command fills the next panel.
  script << "set multiplot layout 1," + std::to_string(count) + " title " + QuotedTitle(title) + " font ',26'";
}

Figure Harmonics(const LevelSweep& sweep, double gain)
{
  Figure out;
  // Named from the 0 dBFS point of the first voicing, leaving out the voicing, since the panels
  // show both.
  out.title = "Harmonic spectrum of a 1 kHz sine (" + SettingWords(sweep.At(gain, sweep.voicings.front(), 0).values, {kMicPre}) + ")";
  out.explanation = "The output spectrum for a 1 kHz tone at three input levels: gently driven the line voicing adds "
                    "mostly 3rd harmonic and the mic voicing 2nd; pushed, the line grows 2nd and 4th, the mic odd ones.";
  Table table;
  table.columns.push_back("frequency_hz");
  std::vector<const Point*> curves;
  for (double voicing : sweep.voicings)
    for (double level : kSpectrumLevels)
    {
      curves.push_back(&sweep.At(gain, voicing, level));
      table.columns.push_back(VoicingName(voicing) + "_" + std::to_string(static_cast<int>(level)) + "dBFS_db");
    }
  const size_t first = static_cast<size_t>(std::ceil(20.0 / sweep.BinWidth()));
  const size_t last = static_cast<size_t>(std::min(20000.0, sweep.rate / 2.0) / sweep.BinWidth());
  for (size_t k = first; k <= last; ++k)
  {
    std::vector<double> row{static_cast<double>(k) * sweep.BinWidth()};
    for (const Point* p : curves)
      row.push_back(p->spectrumDb[k]);
    table.Add(row);
  }
  // Each harmonic's peak, for the markers: the three levels' lines lie on one another at the
  // harmonics, their markers stay apart.
  Table peaks;
  peaks.columns.push_back("harmonic_hz");
  // The same columns as the spectrum table, so a level's line and markers share a column number.
  for (const std::string& column : std::vector<std::string>(table.columns.begin() + 1, table.columns.end()))
    peaks.columns.push_back(column);
  const size_t toneBin = static_cast<size_t>(std::lround(kTone / sweep.BinWidth()));
  for (size_t k = toneBin; k <= last; k += toneBin)
  {
    std::vector<double> row{static_cast<double>(k) * sweep.BinWidth()};
    for (const Point* p : curves)
    {
      double peak = p->spectrumDb[k];
      // The largest value within the lobe, at most kLobe bins either side, capped at the last bin.
      for (size_t j = k - WindowedSpectrum::kLobe; j <= std::min(last, k + WindowedSpectrum::kLobe); ++j)
        peak = std::max(peak, p->spectrumDb[j]);
      // NaN leaves no marker for a harmonic lost below the floor.
      row.push_back(peak > kFloorDb ? peak : NAN);
    }
    peaks.Add(row);
  }
  out.script.Data("spectrum", table);
  out.script.Data("peaks", peaks);
  Panels(out.script, sweep.voicings.size(), out.title);
  // A linear axis: the harmonics of 1 kHz stand evenly spaced, one per kilohertz.
  out.script << "set xlabel 'Frequency (kHz)'" << "set xrange [0:" + std::to_string(last * sweep.BinWidth() / 1000.0) + "]"
             << "set xtics 2" << "set mxtics 2" << "set ylabel 'Level (dBFS), floor " + std::to_string(static_cast<int>(kFloorDb)) + "'"
             << "set yrange [" + std::to_string(kFloorDb) + ":10]" << "floor = " + std::to_string(kFloorDb)
             << "set key outside right top vertical";
  int column = 2;
  for (double voicing : sweep.voicings)
  {
    out.script << "set title " + Quoted(voicing != 0.0 ? "Mic voicing" : "Line voicing");
    // Loudest first, so that each quieter level's spectrum stays visible in front of it.
    std::string plot = "plot ";
    // i counts down, so 0 dBFS (i = 2) is drawn first. Colours follow i, so a level has the same
    // colour in both panels.
    for (size_t i = kSpectrumLevels.size(); i-- > 0;)
    {
      const std::string c = "column(" + std::to_string(column + static_cast<int>(i)) + ")";
      // The ternary clamps the line to the floor instead of letting it drop off the plot.
      plot += (i + 1 < kSpectrumLevels.size() ? ", " : "") + std::string("$spectrum using ($1/1000):(") + c +
              " < floor ? floor : " + c + ") with lines lw 1.2 lc " + std::to_string(i + 1) + " notitle, " +
              "$peaks using ($1/1000):" + std::to_string(column + static_cast<int>(i)) + " with points " +
              kLevelPoints[i] + " lc " + std::to_string(i + 1) + " title " +
              Quoted("input " + std::to_string(static_cast<int>(kSpectrumLevels[i])) + " dBFS");
    }
    column += static_cast<int>(kSpectrumLevels.size());
    out.script << plot;
  }
  out.script << "unset multiplot";
  out.tables.push_back(std::move(table));
  return out;
}

Figure Distortion(const LevelSweep& sweep, double gain)
{
  Figure out;
  out.title = "THD+N and harmonics 2-5 against input level (" +
              SettingWords(sweep.At(gain, sweep.voicings.front(), 0).values, {kMicPre}) + ")";
  out.explanation = "How the distortion of a 1 kHz tone grows with its level; each harmonic relative to the "
                    "fundamental, THD+N over 20 Hz-20 kHz.";
  Table table;
  table.columns.push_back("input_dbfs");
  for (double voicing : sweep.voicings)
  {
    table.columns.push_back(VoicingName(voicing) + "_thdn_db");
    for (int h = 2; h <= kHarmonics; ++h)
      table.columns.push_back(VoicingName(voicing) + "_h" + std::to_string(h) + "_db");
  }
  for (double level : sweep.levels)
  {
    std::vector<double> row{level};
    for (double voicing : sweep.voicings)
    {
      const Point& p = sweep.At(gain, voicing, level);
      row.push_back(Decibels(p.thdPlusNoise));
      for (int h = 2; h <= kHarmonics; ++h)
        row.push_back(std::isnan(p.harmonics[h]) ? NAN : Decibels(p.harmonics[h] / p.fundamental));
    }
    table.Add(row);
  }
  out.script.Data("distortion", table);
  Panels(out.script, sweep.voicings.size(), out.title);
  out.script << "set xlabel 'Input level (dBFS, sine peak)'" << "set ylabel 'Level relative to the fundamental (dB)'"
             << "set xrange [" + std::to_string(sweep.levels.front()) + ":" + std::to_string(sweep.levels.back()) + "]"
             << "set yrange [-170:0]" << "set xtics 6" << "set mxtics 2" << "set key outside right top vertical";
  int column = 2;
  for (double voicing : sweep.voicings)
  {
    out.script << "set title " + Quoted(voicing != 0.0 ? "Mic voicing" : "Line voicing");
    std::string plot = "plot $distortion using 1:" + std::to_string(column++) +
                       " with linespoints lw 2.5 pt 7 ps 0.8 lc rgb 'black' title 'THD+N'";
    for (int h = 2; h <= kHarmonics; ++h)
      plot += ", $distortion using 1:" + std::to_string(column++) + " with linespoints lw 1.5 pt 7 ps 0.6 title " +
              Quoted("H" + std::to_string(h));
    out.script << plot;
  }
  out.script << "unset multiplot";
  out.tables.push_back(std::move(table));
  return out;
}

Figure Transfer(const LevelSweep& sweep)
{
  Figure out;
  const bool oneStep = sweep.gains.size() == 1;
  // Gain and voicing are left out, because the curves and panels show every value of them.
  const std::string setting = SettingWords(sweep.points.front().values, {kGain, kMicPre});
  out.title = oneStep ? "Output level against input level, Gain " + ValueText(kGain, sweep.gains.front()) +
                          ", the one step given" + (setting.empty() ? "" : " (" + setting + ")")
                      : "Output level against input level, every gain step" + (setting.empty() ? "" : " (" + setting + ")");
  out.explanation = "The level of the 1 kHz fundamental out against in: each Gain step drives the amplifier "
                    "harder and bends the curve sooner, while small signals keep their level.";
  Table table;
  table.columns.push_back("input_dbfs");
  for (double voicing : sweep.voicings)
    for (double gain : sweep.gains)
      table.columns.push_back(VoicingName(voicing) + "_" + ValueText(kGain, gain) + "_dbfs");
  for (double level : sweep.levels)
  {
    std::vector<double> row{level};
    for (double voicing : sweep.voicings)
      for (double gain : sweep.gains)
        row.push_back(Decibels(sweep.At(gain, voicing, level).fundamental));
    table.Add(row);
  }
  out.script = GnuplotScript(2400, 1300);
  out.script.Data("transfer", table);
  Panels(out.script, sweep.voicings.size(), out.title);
  out.script << "set xlabel 'Input level (dBFS, sine peak)'" << "set ylabel 'Output level of the fundamental (dBFS)'"
             << "set xrange [" + std::to_string(sweep.levels.front()) + ":" + std::to_string(sweep.levels.back()) + "]"
             << "set yrange [" + std::to_string(sweep.levels.front()) + ":6]" << "set xtics 6" << "set ytics 6"
             << "set size ratio -1" << "unset key" << "set rmargin 16"
             << "set palette defined (0 '#1f4e9c', 0.5 '#2ca02c', 1 '#d62728')" << "unset colorbox";
  int column = 2;
  // The palette fraction is g / steps. The max with 1 avoids dividing by zero when only one gain
  // step is swept.
  const double steps = static_cast<double>(std::max<size_t>(sweep.gains.size() - 1, 1));
  for (double voicing : sweep.voicings)
  {
    out.script << "set title " + Quoted(voicing != 0.0 ? "Mic voicing" : "Line voicing");
    std::string plot = "plot x with lines dt 2 lw 1 lc rgb 'gray50' notitle";
    // Each curve named at its right-hand end, where the steps part: a legend of 13 colours is
    // unreadable at the width a page shows the figure. Curves that end together (the low steps
    // stay clean up to full scale) share one name; names that would touch are moved apart.
    std::vector<std::pair<double, size_t>> ends;
    for (size_t g = 0; g < sweep.gains.size(); ++g)
      ends.push_back({Decibels(sweep.At(sweep.gains[g], voicing, sweep.levels.back()).fundamental), g});
    // Sorted by final level, highest first, so that labels are laid out down the right edge.
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr double kLabelGapDb = 2.2;
    struct EndLabel
    {
      double y;
      std::vector<size_t> gains;
    };
    std::vector<EndLabel> labels;
    // An end within kLabelGapDb / 2 of its group's first end joins that label. Ends at 0.0 and
    // -0.5 share one label; an end at -1.5 starts a new one.
    for (const auto& [y, g] : ends)
      if (!labels.empty() && labels.back().y - y < kLabelGapDb / 2)
        labels.back().gains.push_back(g);
      else
        labels.push_back({y, {g}});
    // Pushes each label at least kLabelGapDb below the one above it: the label at -1.5 moves to
    // -2.2, while one at -3.0 stays where it is.
    for (size_t i = 1; i < labels.size(); ++i)
      labels[i].y = std::min(labels[i].y, labels[i - 1].y - kLabelGapDb);
    out.script << "unset label";
    for (EndLabel& label : labels)
    {
      std::sort(label.gains.begin(), label.gains.end());
      std::string text;
      // A group of more than three steps is shown as a range, "first to last".
      if (label.gains.size() > 3)
        text = ValueText(kGain, sweep.gains[label.gains.front()]) + " to " + ValueText(kGain, sweep.gains[label.gains.back()]);
      else
        for (size_t g : label.gains)
          text += (text.empty() ? "" : ", ") + ValueText(kGain, sweep.gains[g]);
      char line[200];
      std::snprintf(line, sizeof line, "set label %s at first %g, first %g left font ',15' tc palette frac %.3f",
                    Quoted(text).c_str(), sweep.levels.back() + 0.8, label.y,
                    static_cast<double>(label.gains[label.gains.size() / 2]) / steps);
      out.script << line;
    }
    for (size_t g = 0; g < sweep.gains.size(); ++g)
    {
      char colour[40];
      std::snprintf(colour, sizeof colour, "lc palette frac %.3f", static_cast<double>(g) / steps);
      plot += ", $transfer using 1:" + std::to_string(column++) + " with lines lw 1.6 " + colour + " title " +
              Quoted(ValueText(kGain, sweep.gains[g]));
    }
    out.script << plot;
  }
  out.script << "unset multiplot";
  out.tables.push_back(std::move(table));
  return out;
}

} // namespace

void PlanLevels(Plan& plan, const Pins& pins)
{
  auto sweep = std::make_shared<LevelSweep>();
  sweep->rate = plan.rate;
  // A tone a whole number of periods long in the frame, so the window confines every harmonic
  // to its own bins: 4 Hz bins when the rate allows, else 1 Hz.
  sweep->frames = static_cast<size_t>(plan.rate % 4 == 0 ? plan.rate / 4 : plan.rate);
  // pins.Sweep is given the gain steps 0 to 12.
  sweep->gains = pins.Sweep(kGain, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  sweep->voicings = pins.Sweep(kMicPre, {0, 1});
  // 31 levels, from -60 to 0 dBFS in 2 dB steps, which include every level in kSpectrumLevels.
  for (int level = -60; level <= 0; level += 2)
    sweep->levels.push_back(level);
  const std::vector<double> shownGains = pins.Sweep(kGain, {4, 8, 12});

  // Every point is created before any job takes its address. A push_back after that could
  // reallocate the vector and leave the jobs' pointers dangling.
  for (double voicing : sweep->voicings)
    for (double gain : sweep->gains)
      for (double level : sweep->levels)
      {
        Point point;
        point.gain = gain;
        point.voicing = voicing;
        point.levelDb = level;
        point.values = pins.Apply(With({{kGain, gain}, {kMicPre, voicing}}));
        sweep->points.push_back(point);
      }
  const size_t frames = sweep->frames;
  const int rate = plan.rate;
  for (Point& point : sweep->points)
  {
    Point* p = &point;
    // Only points that a harmonics figure plots keep their whole spectrum.
    const bool keep = std::find(shownGains.begin(), shownGains.end(), p->gain) != shownGains.end() &&
                      std::find(kSpectrumLevels.begin(), kSpectrumLevels.end(), p->levelDb) != kSpectrumLevels.end();
    // Counted as the analysed frames plus the half second of settling.
    plan.jobs.push_back({static_cast<double>(frames + rate / 2) / rate, [p, rate, frames, keep] { Measure(*p, rate, frames, keep); }});
  }

  // Harmonic spectra first, then distortion, then transfer: the order of the figures in the
  // report.
  for (double gain : shownGains)
  {
    const std::string suffix = ValueText(kGain, gain);
    plan.figures.push_back({"harmonics-gain-" + suffix, {}, [sweep, gain] { return Harmonics(*sweep, gain); }});
  }
  for (double gain : shownGains)
    plan.figures.push_back({"thd-gain-" + ValueText(kGain, gain), {}, [sweep, gain] { return Distortion(*sweep, gain); }});
  plan.figures.push_back({"transfer", {}, [sweep] { return Transfer(*sweep); }});
}

} // namespace analyze

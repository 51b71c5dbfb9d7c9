/*
 * Shared pieces for the figure builders: gnuplot axis and title text, a decibel conversion with a
 * floor, and the impulse length and log-spaced bins that the responses are sampled at.
 */
#include "Figure.h"

#include <algorithm>
#include <cmath>

namespace analyze {

std::string LogFrequencyAxis(double top)
{
  std::string tics;
  // Tics at 1, 2 and 5 per decade, from 10 up to 50000. Only 20 Hz to top is kept, and the factor
  // 1.0001 keeps a tic equal to top.
  for (double decade = 10.0; decade <= 10000.0; decade *= 10.0)
    for (double m : {1.0, 2.0, 5.0})
    {
      const double f = m * decade;
      if (f < 20.0 || f > top * 1.0001)
        continue;
      char tic[48];
      if (f >= 1000.0)
        std::snprintf(tic, sizeof tic, "\"%gk\" %g", f / 1000.0, f);
      else
        std::snprintf(tic, sizeof tic, "\"%g\" %g", f, f);
      tics += (tics.empty() ? "" : ", ") + std::string(tic);
    }
  char range[64];
  std::snprintf(range, sizeof range, "set xrange [20:%g]\n", top);
  return "set logscale x\n" + std::string(range) + "set xtics (" + tics + ")\nset mxtics 10\n" +
         "set xlabel 'Frequency (Hz)'\n";
}

double Decibels(double amplitude)
{
  // The floor makes a zero amplitude read -240 dB instead of -inf.
  return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

size_t ImpulseFrames(int rate)
{
  size_t frames = 1;
  // At 48000 Hz, 2.5 s is 120000 samples, so the result is 131072.
  while (static_cast<double>(frames) < 2.5 * rate)
    frames *= 2;
  return frames;
}

std::vector<size_t> LogBins(int rate, size_t frames, int perDecade)
{
  const double binWidth = static_cast<double>(rate) / static_cast<double>(frames);
  const double top = std::min(20000.0, rate / 2.0);
  std::vector<size_t> bins;
  // At 48 kHz, top/20 is 1000, giving 3 * perDecade steps. Rounding to bins merges low
  // frequencies, and only bins strictly above the last are kept.
  const int steps = static_cast<int>(std::ceil(std::log10(top / 20.0) * perDecade));
  for (int i = 0; i <= steps; ++i)
  {
    const double f = 20.0 * std::pow(top / 20.0, static_cast<double>(i) / steps);
    const size_t bin = static_cast<size_t>(std::lround(f / binWidth));
    if (bins.empty() || bin > bins.back())
      bins.push_back(bin);
  }
  return bins;
}

std::string Quoted(const std::string& text)
{
  std::string quoted = "\"";
  for (char c : text)
    quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return quoted + "\"";
}

std::string QuotedTitle(const std::string& title)
{
  const size_t settings = title.find(" (");
  if (title.size() <= 90 || settings == std::string::npos)
    return Quoted(title);
  // "\n" inside a double-quoted gnuplot string is a line break.
  const std::string quoted = Quoted(title.substr(0, settings));
  // The first part loses its closing quote and the rest loses its opening quote. "A (b)" therefore
  // becomes "A\n(b)" as one gnuplot string.
  return quoted.substr(0, quoted.size() - 1) + "\\n" + Quoted(title.substr(settings + 1)).substr(1);
}

} // namespace analyze

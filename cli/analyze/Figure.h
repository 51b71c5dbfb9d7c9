// One figure of the analysis: its PNG drawn by a gnuplot script, the tables behind it written
// as CSV files, and the line of the report that says what it shows.
#pragma once

#include "Gnuplot.h"
#include "Measure.h"
#include "Table.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace analyze {

struct Figure
{
  std::string title;
  std::string explanation; // one line for the report
  std::vector<Table> tables; // written as <name>.csv, then <name>-<suffix>.csv
  std::vector<std::string> tableSuffixes; // one per table after the first
  GnuplotScript script{2400, 1200};
  std::string notes; // more of the report under the figure (a table of numbers)
};

// A figure known before anything is measured, so that all of its files can be staged first,
// and built from the measurements once the jobs have run.
struct PlannedFigure
{
  std::string name; // file stem
  std::vector<std::string> tableSuffixes;
  std::function<Figure()> build;
};

struct Plan
{
  int rate = 48000;
  std::vector<Job> jobs;
  std::vector<PlannedFigure> figures;
};

// Each adds its jobs and figures to the plan.
void PlanResponses(Plan& plan, const Pins& pins);
void PlanLevels(Plan& plan, const Pins& pins);
void PlanAliasing(Plan& plan, const Pins& pins);
void PlanLatency(Plan& plan, const Pins& pins);

// Shared plotting pieces.
// A log frequency axis from 20 Hz to `top` Hz with tics an engineer reads (20, 50, 100 ... 20k).
std::string LogFrequencyAxis(double top);
// "20*log10" with a floor, for levels of amplitudes that may be zero.
double Decibels(double amplitude);
// The impulse length that lets the slowest part of the chain (the DC block near 2 Hz) die away
// to far below the float resolution: a power of two of at least 2.5 s.
size_t ImpulseFrames(int rate);
// Bins of an N-point transform spaced evenly on a log scale from 20 Hz to min(20 kHz, Nyquist).
std::vector<size_t> LogBins(int rate, size_t frames, int perDecade);
// Quote text for a gnuplot string.
std::string Quoted(const std::string& text);
// A figure's title quoted for gnuplot: one that names many settings is broken before them,
// so that it fits across the figure.
std::string QuotedTitle(const std::string& title);

} // namespace analyze

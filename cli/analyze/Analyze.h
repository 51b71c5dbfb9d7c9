// corvale analyze: measures the plug-in with test signals along the same host path as
// `corvale render` and writes each figure as a PNG with the CSV files behind it, and a
// report.md that shows them.
#pragma once

#include "cli/ParamOptions.h"

#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct AnalyzeRequest
{
  std::string outDir = "corvale-analysis";
  int rate = 48000;
  std::vector<ParamSetting> params; // the parameters the user fixed, in parameter order
  std::string startedFrom;          // "the factory preset Bass DI", "the state FILE", or ""
  int jobs = 1;
  bool quiet = false;
};

// Writes everything or, when anything fails, nothing: every file is staged in the folder
// first, so an unwritable folder is found before the measurements start. Creates the folder
// and its parents when missing (and removes them again if nothing was written). Says what it
// wrote on `out`.
void RunAnalyze(const AnalyzeRequest& request, std::ostream& out);

} // namespace cli

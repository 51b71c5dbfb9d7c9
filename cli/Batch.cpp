#include "Batch.h"

#include "CliError.h"
#include "FilePaths.h"
#include "Parallel.h"
#include "ProgressBar.h"
#include "StagedFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace cli {

namespace {

// "+3.52 dBFS": two decimals, so an over of a fraction of a step still shows as one.
std::string DecibelsFullScale(double magnitude)
{
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f dBFS", 20.0 * std::log10(magnitude));
  return text;
}

// "a, b and c"
std::string JoinedList(const std::vector<std::string>& items)
{
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// Where the line about each file written goes: standard output, unless the audio does.
std::FILE* ReportStream(const std::vector<RenderTarget>& targets)
{
  for (const RenderTarget& target : targets)
    if (IsStandardStream(target.output))
      return stderr;
  return stdout;
}

std::string Render(const RenderTarget& target, const RenderSettings& settings, ProgressBar& progress,
                   std::FILE* report)
{
  if (!target.refusal.empty())
    return target.refusal;
  const std::string input = ShownInput(target.input);
  try
  {
    const RenderResult result = RenderFile(target.input, target.output, settings, &progress);
    if (report)
      progress.Message(DescribeRender(target.output, result, settings.compensateLatency), report);
    if (result.missingFrames > 0)
      progress.Message("corvale: warning: " + input + " is cut short: its header announces " +
                       std::to_string(result.missingFrames) + " more frames than it holds; rendered the " +
                       std::to_string(result.frames) + " there");
    if (result.clippedSamples > 0)
      progress.Message("corvale: warning: " + target.output + ": " + std::to_string(result.clippedSamples) +
                       " sample(s) clipped at full scale; the peak would have been " +
                       DecibelsFullScale(result.unclippedPeak) + " (lower --output, or write a float format)");
    if (!result.lostMetadata.empty())
      progress.Message("corvale: warning: " + target.output + ": its format has no room for the input's " +
                       JoinedList(result.lostMetadata) + "; not carried over");
    if (result.unappliedChanges > 0)
      progress.Message("corvale: warning: " + input + " ends after block " + std::to_string(result.blocks - 1) +
                       "; " + std::to_string(result.unappliedChanges) +
                       " automation change(s) for later blocks were not applied");
    return "";
  }
  catch (const CliError& e)
  {
    return e.what();
  }
  catch (const std::exception& e)
  {
    return input + ": " + e.what();
  }
}

// A render holds its input, its staged output and, while committing, the folder it writes into.
constexpr rlim_t kDescriptorsPerRender = 4;
// The standard streams, the libraries' own, the --save-state file.
constexpr rlim_t kDescriptorsKeptBack = 32;

// A login session's soft limit on open files (1024 on a Debian desktop) is below what a wide
// batch needs, and a render past it fails with "Too many open files". The hard limit is what the
// user is allowed, so the batch raises the soft one to it, and runs no more renders at once than
// that covers.
int WorkersTheDescriptorsAllow(int wanted)
{
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return wanted;
  if (limit.rlim_cur != limit.rlim_max)
  {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
      limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY)
    return wanted;
  const rlim_t fit = limit.rlim_cur > kDescriptorsKeptBack
                       ? (limit.rlim_cur - kDescriptorsKeptBack) / kDescriptorsPerRender
                       : 0;
  return fit < static_cast<rlim_t>(wanted) ? std::max(1, static_cast<int>(fit)) : wanted;
}

} // namespace

int RenderAll(const std::vector<RenderTarget>& targets, const RenderSettings& settings, int workers, bool quiet)
{
  const bool terminal = CanShowProgress(quiet);
  double seconds = 0.0;
  if (terminal)
    for (const RenderTarget& target : targets)
      seconds += target.refusal.empty() ? ProbeSeconds(target.input) : 0.0;
  ProgressBar progress(seconds, terminal, static_cast<int>(targets.size()));
  std::FILE* report = quiet ? nullptr : ReportStream(targets);

  std::atomic<int> failures{0};
  const InterruptsToWatcher interrupts;
  Parallel(targets.size(), WorkersTheDescriptorsAllow(std::max(workers, 1)), [&](size_t i) {
    const std::string failure = Render(targets[i], settings, progress, report);
    if (!failure.empty())
    {
      ++failures;
      progress.Message("corvale: " + failure);
    }
    progress.FileDone();
  });
  return failures;
}

} // namespace cli

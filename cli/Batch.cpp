#include "Batch.h"

#include "CliError.h"
#include "ProgressBar.h"

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <system_error>
#include <thread>

namespace cli {

namespace {

std::string Render(const RenderTarget& target, const RenderSettings& settings, ProgressBar& progress)
{
  if (!target.refusal.empty())
    return target.refusal;
  try
  {
    const RenderResult result = RenderFile(target.input, target.output, settings, &progress);
    if (result.missingFrames > 0)
      progress.Message("corvale: warning: " + target.input + " is cut short: its header announces " +
                       std::to_string(result.missingFrames) + " more frames than it holds; rendered the " +
                       std::to_string(result.frames) + " there");
    if (result.unappliedChanges > 0)
      progress.Message("corvale: warning: " + target.input + " ends after block " + std::to_string(result.blocks - 1) +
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
    return target.input + ": " + e.what();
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
size_t WorkersTheDescriptorsAllow(size_t wanted)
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
  return std::min(wanted, std::max<size_t>(1, static_cast<size_t>(fit)));
}

} // namespace

int RenderAll(const std::vector<RenderTarget>& targets, const RenderSettings& settings, int workers, bool quiet)
{
  const bool terminal = CanShowProgress(quiet);
  double seconds = 0.0;
  if (terminal)
    for (const RenderTarget& target : targets)
      seconds += target.refusal.empty() ? ProbeSeconds(target.input) : 0.0;
  ProgressBar progress(seconds, terminal);

  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  auto work = [&] {
    for (size_t i = next++; i < targets.size(); i = next++)
    {
      const std::string failure = Render(targets[i], settings, progress);
      if (!failure.empty())
      {
        ++failures;
        progress.Message("corvale: " + failure);
      }
    }
  };

  const size_t threads =
    WorkersTheDescriptorsAllow(std::min(targets.size(), static_cast<size_t>(std::max(workers, 1))));
  std::vector<std::thread> pool;
  // A process limit may refuse some of the threads: the batch then runs on those it got, and on
  // this one when it got none, rather than giving up on files it could render.
  try
  {
    for (size_t t = 0; threads > 1 && t < threads; ++t)
      pool.emplace_back(work);
  }
  catch (const std::system_error&)
  {
  }
  if (pool.empty())
    work();
  for (std::thread& thread : pool)
    thread.join();
  return failures;
}

} // namespace cli

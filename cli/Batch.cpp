#include "Batch.h"

#include "CliError.h"
#include "ProgressBar.h"

#include <algorithm>
#include <atomic>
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

  const size_t threads = std::min(targets.size(), static_cast<size_t>(std::max(workers, 1)));
  if (threads <= 1)
    work();
  else
  {
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
      pool.emplace_back(work);
    for (std::thread& thread : pool)
      thread.join();
  }
  return failures;
}

} // namespace cli

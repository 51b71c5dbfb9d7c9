#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {
constexpr double kMinimumSeconds = 10.0;
constexpr int kWidth = 40;
} // namespace

bool CanShowProgress(bool quiet)
{
  return !quiet && ::isatty(STDERR_FILENO);
}

ProgressBar::ProgressBar(double totalSeconds, bool terminal, int files)
  : mTotal(totalSeconds)
  , mFiles(files)
  , mShow(terminal && totalSeconds > kMinimumSeconds)
{
}

ProgressBar::~ProgressBar()
{
  std::lock_guard<std::mutex> lock(mMutex);
  ClearLocked();
}

void ProgressBar::Advance(double seconds)
{
  if (!mShow)
    return;
  std::lock_guard<std::mutex> lock(mMutex);
  mDone += seconds;
  DrawLocked();
}

void ProgressBar::FileDone()
{
  std::lock_guard<std::mutex> lock(mMutex);
  ++mFilesDone;
  if (mShow)
  {
    mShownPermille = -1;
    DrawLocked();
  }
}

void ProgressBar::Message(const std::string& line, std::FILE* stream)
{
  std::lock_guard<std::mutex> lock(mMutex);
  ClearLocked();
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
  if (mShow)
  {
    mShownPermille = -1;
    DrawLocked();
  }
}

void ProgressBar::DrawLocked()
{
  // Redrawn only when the shown figure changes, so a render in tiny blocks does not spend its
  // time writing to the terminal.
  const int permille = static_cast<int>(std::min(1.0, mDone / mTotal) * 1000.0);
  if (permille == mShownPermille)
    return;
  mShownPermille = permille;
  const int filled = permille * kWidth / 1000;
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %5.1f%%  %.0f/%.0f s", bar, permille / 10.0, std::min(mDone, mTotal), mTotal);
  if (mFiles > 1)
    std::fprintf(stderr, "  %d/%d files", mFilesDone, mFiles);
  std::fflush(stderr);
}

void ProgressBar::ClearLocked()
{
  if (mShow && mShownPermille >= 0)
  {
    // The finished bar is taken away rather than left in the scrollback: stderr then holds
    // only messages that matter.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    mShownPermille = -1;
  }
}

} // namespace cli

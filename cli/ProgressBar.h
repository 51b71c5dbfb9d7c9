// A progress bar on stderr for renders long enough to wait for, and the lines (errors,
// warnings) that have to appear while it is drawn. Safe to use from several render threads.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace cli {

class ProgressBar
{
public:
  // Draws only when `terminal` is set and the audio to be rendered, `totalSeconds`, is long
  // enough for the wait to be noticeable. With more than one file it counts them as well.
  ProgressBar(double totalSeconds, bool terminal, int files = 1);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Advance(double seconds);
  // One more file done, rendered or failed.
  void FileDone();
  // Prints one line on `stream` (stderr unless given), clearing and then redrawing the bar
  // around it.
  void Message(const std::string& line, std::FILE* stream = stderr);

private:
  void DrawLocked();
  void ClearLocked();

  std::mutex mMutex;
  double mTotal;
  double mDone = 0.0;
  int mFiles;
  int mFilesDone = 0;
  int mShownPermille = -1;
  bool mShow;
};

// Whether a person may be watching stderr and has not asked for quiet.
bool CanShowProgress(bool quiet);

} // namespace cli

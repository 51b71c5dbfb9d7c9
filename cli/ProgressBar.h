// A progress bar on stderr for renders long enough to wait for, and the lines (errors,
// warnings) that have to appear while it is drawn. Safe to use from several render threads.
#pragma once

#include <mutex>
#include <string>

namespace cli {

class ProgressBar
{
public:
  // Draws only when `terminal` is set and the audio to be rendered, `totalSeconds`, is long
  // enough for the wait to be noticeable.
  ProgressBar(double totalSeconds, bool terminal);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Advance(double seconds);
  // Prints one line on stderr, clearing and then redrawing the bar around it.
  void Message(const std::string& line);

private:
  void DrawLocked();
  void ClearLocked();

  std::mutex mMutex;
  double mTotal;
  double mDone = 0.0;
  int mShownPermille = -1;
  bool mShow;
};

// Whether a person may be watching stderr and has not asked for quiet.
bool CanShowProgress(bool quiet);

} // namespace cli

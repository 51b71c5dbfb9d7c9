// A file written where nobody sees it and put in place under its name only once complete, so
// that a failed, interrupted or killed render never leaves a half-written file behind and an
// existing file is either replaced whole or left as it was.
//
// Where the filesystem allows, the data goes to an unnamed file (O_TMPFILE) in the destination's
// folder, which the kernel frees by itself when the process dies, even by SIGKILL; Commit gives
// it its name. Elsewhere it goes to a hidden file beside the destination, removed on failure and
// on the interrupting signals (see InstallCleanupHandlers).
#pragma once

#include <string>

namespace cli {

class StagedFile
{
public:
  enum class Staging
  {
    kAuto,  // unnamed where the filesystem allows it, else named
    kNamed, // always the hidden named file
  };

  // Creates the temporary file; throws CliError naming `destination` when that is impossible
  // (missing or read-only folder, destination is a folder or a write-protected file). A
  // symbolic link as destination is written through: the file it leads to is replaced and the
  // link stays. An existing destination's permission bits are kept.
  explicit StagedFile(std::string destination, Staging staging = DefaultStaging());
  // Removes the temporary file unless Commit succeeded.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int Fd() const { return mFd; }
  const std::string& Destination() const { return mDestination; }
  bool Unnamed() const { return mTempPath.empty(); }

  // Flushes the data to disk, puts the file in place and flushes its folder, so that the file
  // is there under its name after a crash once Commit has returned.
  void Commit();

  // kAuto, or kNamed when the environment sets CORVALE_NAMED_TEMPORARIES=1: a way to take the
  // path every filesystem without unnamed files takes, on one that has them.
  static Staging DefaultStaging();

private:
  void OpenNamed(const std::string& dir, const std::string& name);
  void LinkUnnamed();

  std::string mDestination; // as given, for messages
  std::string mTarget;      // the file actually replaced: the destination, links followed
  std::string mDir;         // the target's folder
  std::string mTempPath;    // the hidden file, when named
  int mFd = -1;
  void* mSlot = nullptr;
  bool mCommitted = false;
};

// Sets up the signals once per process, before any file is staged: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the hidden temporaries and then end the process as the signal would, except
// where the process inherited them ignored (nohup, background jobs), where they stay ignored.
// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file-size limit shows as a write
// error the caller reports and cleans up after, rather than a silent death.
void InstallCleanupHandlers();

} // namespace cli

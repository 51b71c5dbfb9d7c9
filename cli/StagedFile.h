// A file written where nobody sees it and put in place under its name only once complete, so
// that a failed, interrupted or killed render never leaves a half-written file behind and an
// existing file is either replaced whole or left as it was.
//
// Where the filesystem allows, the data goes to an unnamed file (O_TMPFILE) in the destination's
// folder, which the kernel frees by itself when the process dies, even by SIGKILL; Commit gives
// it its name. Elsewhere it goes to a hidden file beside the destination, removed on failure and
// on the interrupting signals (see InstallCleanupHandlers).
//
// No system call puts an unnamed file in place of an existing one: replacing a file links the
// unnamed one under a hidden name and renames that over the destination, and a SIGKILL between
// the two leaves the hidden name behind (a whole copy of the new file). A SIGKILL during a
// named staging leaves its hidden file too. Such leftovers ("." NAME ".corvale-" and six
// letters) are removed by the next run that writes into the same folder; a run that stages a
// hidden file holds a shared lock on the folder meanwhile, and the clean-up takes the folder
// only when nobody holds it, so it never takes another run's file.
//
// A destination that is not a regular file is never replaced: a pipe (FIFO) or a character
// device (/dev/null, a terminal) is written directly, front to back, as the data is made, and
// so is "-", standard output; anything else (a block device, a socket) is refused.
#pragma once

#include <csignal>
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
  // (missing or read-only folder, destination is a folder, a block device or a write-protected
  // file). A symbolic link as destination is written through: the file it leads to is replaced
  // and the link stays. An existing destination's permission bits are kept. A pipe, a
  // character device or "-" is opened for writing directly (see Direct).
  explicit StagedFile(std::string destination, Staging staging = DefaultStaging());
  // Removes the temporary file unless Commit succeeded.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int Fd() const { return mFd; }
  const std::string& Destination() const { return mDestination; }
  bool Unnamed() const { return mTempPath.empty(); }
  // Written where it goes, as it is made: a pipe, a character device or standard output. What
  // was written stays written when the command fails; nothing can be taken back from a pipe.
  bool Direct() const { return mDirect; }

  // Flushes the data to disk, puts the file in place and flushes its folder, so that the file
  // is there under its name after a crash once Commit has returned. A direct destination is
  // only closed.
  void Commit();

  // kAuto, or kNamed when the environment sets CORVALE_NAMED_TEMPORARIES=1: a way to take the
  // path every filesystem without unnamed files takes, on one that has them.
  static Staging DefaultStaging();

private:
  void OpenDirect(const std::string& path, int fd);
  void OpenNamed(const std::string& dir, const std::string& name);
  void LinkUnnamed();
  int FolderFd();
  void LockFolder();

  std::string mDestination; // as given, for messages
  std::string mTarget;      // the file actually replaced: the destination, links followed
  std::string mDir;         // the target's folder
  std::string mTempPath;    // the hidden file, when named
  int mFd = -1;
  int mDirFd = -1;          // the folder, opened when it is locked or flushed
  void* mSlot = nullptr;
  bool mCommitted = false;
  bool mDirect = false;
};

// Sets up the signals once per process, before any file is staged: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the hidden temporaries and then end the process as the signal would, except
// where the process inherited them ignored (nohup, background jobs), where they stay ignored.
// From the signal on no thread starts another file, and the handler waits (a second at most)
// only for the threads it caught in the middle of creating one; renders under way are not
// waited for, however many run.
// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file-size limit shows as a write
// error the caller reports and cleans up after, rather than a silent death.
void InstallCleanupHandlers();

// While one lives, the interrupting signals are blocked on the thread that made it and on the
// threads that thread starts (a batch's workers): they go to a thread of their own that sleeps
// until one comes. Woken, it runs at once; a worker would wait for its turn on the cores behind
// a thousand others first. Where that thread could not be started, nothing is blocked.
class InterruptsToWatcher
{
public:
  InterruptsToWatcher();
  ~InterruptsToWatcher();
  InterruptsToWatcher(const InterruptsToWatcher&) = delete;
  InterruptsToWatcher& operator=(const InterruptsToWatcher&) = delete;

private:
  sigset_t mBefore{};
  bool mBlocked = false;
};

// For long work, between its steps (a render's blocks): once an interrupting signal has come,
// the calling thread stops here for good. A thousand renders that ran on would share the cores
// with the handler and slow its clean-up to seconds; stopped, they leave the cores to it.
void StopIfInterrupted();

} // namespace cli

#include "StagedFile.h"

#include "CliError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

// The temporary files that exist right now, for the signal handler: an interrupted render
// must not leave one behind. Only lock-free atomics and fixed buffers, since a handler may use
// nothing else. More simultaneous files than slots merely go unregistered.
constexpr int kSlots = 128;
enum SlotState : int { kFree, kFilling, kArmed };
struct Slot
{
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
Slot gSlots[kSlots];

extern "C" void RemoveTemporariesAndDie(int signalNumber)
{
  for (Slot& slot : gSlots)
    if (slot.state.load() == kArmed)
      ::unlink(slot.path);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void InstallHandlers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      ::sigaction(signalNumber, &action, nullptr);
  });
}

// Claims a slot armed with `pattern`, which mkstemp then turns into the file's name in place:
// from the moment the file exists, the handler sees its name. (Should the signal come first,
// unlinking the pattern itself removes nothing.)
int ArmSlot(const std::string& pattern)
{
  if (pattern.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < kSlots; ++i)
  {
    int expected = kFree;
    if (gSlots[i].state.compare_exchange_strong(expected, kFilling))
    {
      std::memcpy(gSlots[i].path, pattern.c_str(), pattern.size() + 1);
      gSlots[i].state.store(kArmed);
      return i;
    }
  }
  return -1;
}

void Unregister(int slot)
{
  if (slot >= 0)
    gSlots[slot].state.store(kFree);
}

// Files get the permissions any new file of the user's would, not mkstemp's owner-only ones.
// Read once before any thread starts, since reading the mask means setting it.
const mode_t kFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

} // namespace

StagedFile::StagedFile(std::string destination)
  : mDestination(std::move(destination))
{
  namespace fs = std::filesystem;
  struct stat st{};
  if (::stat(mDestination.c_str(), &st) == 0)
  {
    if (S_ISDIR(st.st_mode))
      throw CliError(mDestination + ": is a directory");
    // Renaming would replace a write-protected file; the protection is the user's word.
    if (::access(mDestination.c_str(), W_OK) != 0)
      throw CliError(SystemMessage(mDestination, errno));
  }

  const fs::path dest(mDestination);
  const fs::path dir = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  const std::string pattern = (dir / ("." + dest.filename().string() + ".corvale-XXXXXX")).string();
  InstallHandlers();
  mSlot = ArmSlot(pattern);
  std::vector<char> unregistered;
  if (mSlot < 0)
    unregistered.assign(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
  char* name = mSlot >= 0 ? gSlots[mSlot].path : unregistered.data();
  mFd = ::mkstemp(name);
  if (mFd < 0)
  {
    const int error = errno;
    Unregister(mSlot);
    throw CliError(SystemMessage(mDestination + ": cannot create a file in " + dir.string(), error));
  }
  mTempPath = name;
  ::fchmod(mFd, kFileMode);
}

StagedFile::~StagedFile()
{
  if (mFd >= 0)
    ::close(mFd);
  if (!mCommitted)
    ::unlink(mTempPath.c_str());
  Unregister(mSlot);
}

void StagedFile::Commit()
{
  // Without the flush a crash soon after the rename could leave an empty file under the
  // destination's name, which is worse than the old file or none.
  if (::fsync(mFd) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot write", errno));
  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot write", errno));
  if (::rename(mTempPath.c_str(), mDestination.c_str()) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot replace", errno));
  mCommitted = true;
}

} // namespace cli

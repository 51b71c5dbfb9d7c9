#include "StagedFile.h"

#include "CliError.h"
#include "FilePaths.h"

#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/futex.h>
#include <mutex>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// The hidden temporary files that exist right now, for the signal handler: an interrupted
// render must not leave one behind. A handler may use only lock-free atomics and memory that
// stays put, so the slots form a list that only grows: a slot is reused once free and never
// freed, and there are as many as files were ever staged at once (a batch of -j 1024 gets 1024).
enum SlotState : int { kFree, kFilling, kArmed };
struct Slot
{
  std::atomic<int> state{kFree};
  std::atomic<Slot*> next{nullptr};
  char path[PATH_MAX] = {};
};
std::atomic<Slot*> gSlots{nullptr};
// Other threads run on while the handler works, until the process ends. From the signal on
// none starts creating a file; those the handler caught creating one finish that system call,
// remove what it made and stop, and the handler waits for them alone. The renders under way,
// however many, are not waited for: they hold no name the handler does not know.
std::atomic<bool> gDying{false};
std::atomic<int> gCreating{0};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the creating count is waited on as a futex word");

int* FutexWord()
{
  return reinterpret_cast<int*>(&gCreating);
}

void RemoveArmed()
{
  for (Slot* slot = gSlots.load(); slot; slot = slot->next.load())
    if (slot->state.load() == kArmed)
      ::unlink(slot->path);
}

// Waits until no thread is creating a file, or a second has passed: a creation stuck in the
// kernel (a hung network filesystem) must not keep an interrupted command alive. Sleeps in the
// kernel until the last creator wakes it rather than polling: with a thousand renders sharing
// the cores a poll's every wake-up waits its turn.
void AwaitCreators()
{
  timespec now{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += 1;
  for (int creating; (creating = gCreating.load()) > 0;)
  {
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long long left = (end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
    if (left <= 0)
      return;
    const timespec wait{static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
    ::syscall(SYS_futex, FutexWord(), FUTEX_WAIT_PRIVATE, creating, &wait, nullptr, 0);
  }
}

[[noreturn]] void StopForGood()
{
  for (;;)
    ::pause();
}

extern "C" void RemoveTemporariesAndDie(int signalNumber)
{
  gDying.store(true);
  RemoveArmed();
  AwaitCreators();
  RemoveArmed();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

// Claims a slot holding `path`, armed at once: mkstemp and the link turn its pattern into the
// file's name in place, so from the moment the file exists the handler sees its name. (Should
// the signal come first, unlinking the pattern itself removes nothing.)
Slot* ArmSlot(const std::string& path)
{
  if (path.size() >= PATH_MAX)
    return nullptr; // no such file can be created either
  Slot* slot = nullptr;
  for (Slot* s = gSlots.load(); s && !slot; s = s->next.load())
  {
    int expected = kFree;
    if (s->state.compare_exchange_strong(expected, kFilling))
      slot = s;
  }
  if (!slot)
  {
    slot = new Slot; // lives as long as the process: the handler may be walking the list
    slot->state.store(kFilling);
    Slot* head = gSlots.load();
    do
      slot->next.store(head);
    while (!gSlots.compare_exchange_weak(head, slot));
  }
  std::memcpy(slot->path, path.c_str(), path.size() + 1);
  slot->state.store(kArmed);
  return slot;
}

// The signals the handler acts on, blocked on a thread while it creates a file: the handler
// then never runs on a thread it would have to wait for.
sigset_t TerminatingSignals()
{
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&set, signalNumber);
  return set;
}
thread_local sigset_t tMaskBeforeCreating;

void WakeHandler()
{
  ::syscall(SYS_futex, FutexWord(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Around the creation of a named file; in between, the handler waits for this thread. The count
// goes up before the check, and the handler raises its flag before it reads the count: either
// the handler waits for this thread or this thread sees the flag and creates nothing.
Slot* BeginCreating(const std::string& path)
{
  static const sigset_t terminating = TerminatingSignals();
  ::pthread_sigmask(SIG_BLOCK, &terminating, &tMaskBeforeCreating);
  ++gCreating;
  if (gDying.load())
  {
    --gCreating;
    WakeHandler();
    StopForGood();
  }
  return ArmSlot(path);
}

void EndCreating(Slot* slot, bool created)
{
  if (gDying.load())
  {
    if (created && slot)
      ::unlink(slot->path);
    --gCreating;
    WakeHandler();
    StopForGood();
  }
  --gCreating;
  ::pthread_sigmask(SIG_SETMASK, &tMaskBeforeCreating, nullptr);
}

void Unregister(void* slot)
{
  if (slot)
    static_cast<Slot*>(slot)->state.store(kFree);
}

// Files get the permissions any new file of the user's would, not mkstemp's owner-only ones.
// Read once before any thread starts, since reading the mask means setting it.
const mode_t kFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

std::string FolderOf(const std::string& path)
{
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Linking an unnamed file into a folder goes through its /proc name (linkat with AT_EMPTY_PATH
// needs a privilege users lack); without /proc the named file is the only way.
bool CanLinkUnnamed()
{
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

std::string RandomSuffix()
{
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  const std::lock_guard<std::mutex> lock(mutex);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// The hidden names this file's staging uses: "." NAME ".corvale-" and six letters or digits.
constexpr const char* kHiddenMark = ".corvale-";
constexpr size_t kSuffixLength = 6;

std::string HiddenPrefix(const std::string& dir, const std::string& name)
{
  return (fs::path(dir) / ("." + name + kHiddenMark)).string();
}

bool IsLeftoverName(const char* name)
{
  const size_t length = std::strlen(name);
  const size_t mark = std::strlen(kHiddenMark);
  if (name[0] != '.' || length < 2 + mark + kSuffixLength)
    return false;
  const char* suffix = name + length - kSuffixLength;
  if (std::strncmp(suffix - mark, kHiddenMark, mark) != 0)
    return false;
  for (size_t i = 0; i < kSuffixLength; ++i)
    if (!std::isalnum(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

int LockFlock(int fd, int operation)
{
  int status;
  while ((status = ::flock(fd, operation)) != 0 && errno == EINTR)
  {
  }
  return status;
}

// Removes the hidden files runs killed by SIGKILL left in `dir`, once per folder and process.
// Only when no run holds the folder: each holds it shared while it has a hidden file there.
void RemoveLeftovers(const std::string& dir)
{
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(dir, ec).string();
    const std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(ec ? dir : key).second)
      return;
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return; // the staging itself will say what is wrong with the folder
  if (LockFlock(fd, LOCK_EX | LOCK_NB) != 0)
  {
    ::close(fd);
    return;
  }
  const int listFd = ::dup(fd);
  DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!list && listFd >= 0)
    ::close(listFd);
  for (dirent* entry; list && (entry = ::readdir(list));)
  {
    struct stat st{};
    if (IsLeftoverName(entry->d_name) && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
  if (list)
    ::closedir(list);
  ::close(fd); // and with it the lock
}

void SyncFolder(int dirFd, const std::string& dir, const std::string& shown)
{
  // Some filesystems cannot flush a folder at all and say so; there is nothing more to do.
  if (dirFd < 0 || (::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS))
    throw CliError(SystemMessage(shown + ": cannot flush its folder " + dir, errno));
}

// The signals the handler took over, for the watcher thread; set before it starts.
sigset_t gWatched;
std::atomic<bool> gWatching{false};

[[noreturn]] void WatchSignals()
{
  for (;;)
  {
    int signalNumber = 0;
    if (::sigwait(&gWatched, &signalNumber) != 0)
      continue;
    // Unblocked here, so that the handler's own raise of the signal reaches this thread.
    ::pthread_sigmask(SIG_UNBLOCK, &gWatched, nullptr);
    RemoveTemporariesAndDie(signalNumber);
  }
}

void StartWatcher()
{
  sigset_t before;
  // Started with the signals blocked, as sigwait needs, and so before any can reach it.
  ::pthread_sigmask(SIG_BLOCK, &gWatched, &before);
  try
  {
    std::thread(WatchSignals).detach();
    gWatching.store(true);
  }
  catch (const std::system_error&)
  {
    // No thread to spare (a process limit): the signals reach the handler on any thread.
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

InterruptsToWatcher::InterruptsToWatcher()
{
  InstallCleanupHandlers();
  mBlocked = gWatching.load() && ::pthread_sigmask(SIG_BLOCK, &gWatched, &mBefore) == 0;
}

InterruptsToWatcher::~InterruptsToWatcher()
{
  if (mBlocked)
    ::pthread_sigmask(SIG_SETMASK, &mBefore, nullptr);
}

void InstallCleanupHandlers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    sigemptyset(&gWatched);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    {
      // An ignored signal was ignored on purpose by whoever started us (nohup, a background
      // job of a shell without job control): replacing that would end a render it protects.
      struct sigaction inherited{};
      if (::sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
        continue;
      ::sigaction(signalNumber, &action, nullptr);
      sigaddset(&gWatched, signalNumber);
    }
    StartWatcher();
    // A reader that went away (`2>&1 | head`) or a file-size limit must not end the process
    // between two files: the write that meets them fails instead, and the failure is reported
    // and cleaned up like any other.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
  });
}

void StopIfInterrupted()
{
  if (gDying.load(std::memory_order_relaxed))
    StopForGood();
}

StagedFile::Staging StagedFile::DefaultStaging()
{
  const char* named = std::getenv("CORVALE_NAMED_TEMPORARIES");
  return named && std::strcmp(named, "1") == 0 ? Staging::kNamed : Staging::kAuto;
}

StagedFile::StagedFile(std::string destination, Staging staging)
  : mDestination(std::move(destination))
{
  InstallCleanupHandlers();
  if (IsStandardStream(mDestination))
  {
    OpenDirect(ShownOutput(mDestination), STDOUT_FILENO);
    return;
  }
  mTarget = FinalTarget(mDestination);
  mDir = FolderOf(mTarget);

  mode_t mode = kFileMode;
  struct stat st{};
  const bool replacing = ::stat(mTarget.c_str(), &st) == 0;
  if (replacing)
  {
    if (S_ISDIR(st.st_mode))
      throw CliError(mDestination + ": is a directory");
    // A pipe or a device has no contents to replace, only a reader to feed; renaming a file
    // over it would take it away from whoever uses it (/dev/null from the whole system).
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
    {
      OpenDirect(mTarget, -1);
      return;
    }
    if (!S_ISREG(st.st_mode))
      throw CliError(mDestination + ": is " + (S_ISBLK(st.st_mode) ? "a block device" : "a socket") +
                     ", not a file; only files, pipes and character devices are written");
    // Renaming would replace a write-protected file; the protection is the user's word.
    if (::access(mTarget.c_str(), W_OK) != 0)
      throw CliError(SystemMessage(mDestination, errno));
    mode = st.st_mode & 07777;
  }
  RemoveLeftovers(mDir);

  if (staging == Staging::kAuto && CanLinkUnnamed())
  {
    mFd = ::open(mDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    const int error = errno;
    // Filesystems without unnamed files say so in one of these ways; any other failure is
    // one the named file would meet as well.
    if (mFd < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT)
      throw CliError(SystemMessage(mDestination + ": cannot create a file in " + mDir, error));
  }
  if (mFd < 0)
    OpenNamed(mDir, fs::path(mTarget).filename().string());

  // A replaced file keeps its owner and group where we may set them, and its permission bits;
  // a new one gets the user's usual ones rather than the staging's owner-only ones.
  if (replacing && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(mFd, st.st_uid, st.st_gid) != 0)
  {
    // Not ours to give away: the file becomes the user's, as any rewrite by them would.
  }
  ::fchmod(mFd, mode);
}

// A FIFO's open waits for its reader, as a shell's redirection into one does.
void StagedFile::OpenDirect(const std::string& path, int fd)
{
  mDirect = true;
  mFd = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (mFd < 0)
    throw CliError(SystemMessage(ShownOutput(mDestination), errno));
}

int StagedFile::FolderFd()
{
  if (mDirFd < 0)
    mDirFd = ::open(mDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return mDirFd;
}

// Held from before a hidden name exists until it is gone, so that no clean-up takes it. Where
// the folder cannot be locked (some network filesystems), no clean-up can lock it either.
void StagedFile::LockFolder()
{
  if (FolderFd() >= 0)
    LockFlock(mDirFd, LOCK_SH);
}

void StagedFile::OpenNamed(const std::string& dir, const std::string& name)
{
  LockFolder();
  const std::string pattern = HiddenPrefix(dir, name) + std::string(kSuffixLength, 'X');
  Slot* slot = BeginCreating(pattern);
  std::string unregistered = pattern;
  char* path = slot ? slot->path : unregistered.data();
  mFd = ::mkstemp(path);
  const int error = errno;
  EndCreating(slot, mFd >= 0);
  if (mFd < 0)
  {
    Unregister(slot);
    throw CliError(SystemMessage(mDestination + ": cannot create a file in " + dir, error));
  }
  mSlot = slot;
  mTempPath = path;
}

StagedFile::~StagedFile()
{
  if (mFd >= 0)
    ::close(mFd);
  if (!mCommitted && !mTempPath.empty())
    ::unlink(mTempPath.c_str());
  Unregister(mSlot);
  if (mDirFd >= 0)
    ::close(mDirFd);
}

// Gives the unnamed file the destination's name. A new name is linked in one step; an existing
// file can only be replaced by a rename, so the data is first linked under a hidden name: for
// the two system calls in between, a SIGKILL would leave that one behind, for the next run
// into the folder to remove. (An exchange, renameat2 with RENAME_EXCHANGE, needs a name on
// both sides and so the same hidden one, and leaves the old file under it instead.)
void StagedFile::LinkUnnamed()
{
  const std::string procPath = "/proc/self/fd/" + std::to_string(mFd);
  if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, mTarget.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return;
  if (errno != EEXIST)
    throw CliError(SystemMessage(mDestination + ": cannot create", errno));

  const std::string hiddenBase = HiddenPrefix(mDir, fs::path(mTarget).filename().string());
  LockFolder();
  for (int attempt = 0;; ++attempt)
  {
    const std::string hidden = hiddenBase + RandomSuffix();
    Slot* slot = BeginCreating(hidden);
    const bool linked = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int linkError = errno;
    EndCreating(slot, linked);
    if (!linked)
    {
      const int error = linkError;
      Unregister(slot);
      if (error == EEXIST && attempt < 100)
        continue;
      throw CliError(SystemMessage(mDestination + ": cannot create a file in " + mDir, error));
    }
    const bool renamed = ::rename(hidden.c_str(), mTarget.c_str()) == 0;
    const int error = errno;
    if (!renamed)
      ::unlink(hidden.c_str());
    Unregister(slot);
    if (!renamed)
      throw CliError(SystemMessage(mDestination + ": cannot replace", error));
    return;
  }
}

void StagedFile::Commit()
{
  if (mDirect)
  {
    const int fd = mFd;
    mFd = -1;
    mCommitted = true;
    if (::close(fd) != 0)
      throw CliError(SystemMessage(ShownOutput(mDestination) + ": cannot write", errno));
    return;
  }
  // Without the flush a crash soon after the rename could leave an empty file under the
  // destination's name, which is worse than the old file or none.
  if (::fsync(mFd) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot write", errno));
  if (mTempPath.empty())
    LinkUnnamed();
  const int fd = mFd;
  mFd = -1;
  if (::close(fd) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot write", errno));
  if (!mTempPath.empty() && ::rename(mTempPath.c_str(), mTarget.c_str()) != 0)
    throw CliError(SystemMessage(mDestination + ": cannot replace", errno));
  mCommitted = true;
  // The new name is itself data of the folder; until the folder is flushed a crash may lose it.
  SyncFolder(FolderFd(), mDir, mDestination);
}

} // namespace cli

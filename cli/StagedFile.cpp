#include "StagedFile.h"

#include "CliError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/stat.h>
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
// Other threads run on while the handler works, until the process ends, and may be creating a
// file just then: the handler waits for those (briefly, in case it interrupted one of them),
// and a thread that finds it under way removes its own file and waits for the end.
std::atomic<bool> gDying{false};
std::atomic<int> gCreating{0};

void RemoveArmed()
{
  for (Slot* slot = gSlots.load(); slot; slot = slot->next.load())
    if (slot->state.load() == kArmed)
      ::unlink(slot->path);
}

extern "C" void RemoveTemporariesAndDie(int signalNumber)
{
  gDying.store(true);
  RemoveArmed();
  for (int waited = 0; gCreating.load() > 0 && waited < 200; ++waited)
  {
    const timespec millisecond{0, 1000000};
    ::nanosleep(&millisecond, nullptr);
    RemoveArmed();
  }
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

// Around the creation of a named file; in between, the handler waits for this thread.
Slot* BeginCreating(const std::string& path)
{
  ++gCreating;
  return ArmSlot(path);
}

void EndCreating(Slot* slot, bool created)
{
  if (gDying.load())
  {
    if (created && slot)
      ::unlink(slot->path);
    --gCreating;
    for (;;)
      ::pause();
  }
  --gCreating;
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

// The file a write to `path` lands in: symbolic links followed, each relative one from its own
// folder. A dangling link leads to a file yet to be created, as for a shell's redirection.
std::string FollowLinks(const std::string& path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops)
  {
    struct stat st{};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current;
    std::error_code ec;
    const fs::path link = fs::read_symlink(current, ec);
    if (ec)
      throw CliError(SystemMessage(path, ec.value()));
    current = link.is_absolute() ? link.string() : (fs::path(current).parent_path() / link).string();
  }
  throw CliError(SystemMessage(path, ELOOP));
}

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

void SyncFolder(const std::string& dir, const std::string& shown)
{
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw CliError(SystemMessage(shown + ": cannot flush its folder " + dir, errno));
  // Some filesystems cannot flush a folder at all and say so; there is nothing more to do.
  const int status = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (status != 0 && error != EINVAL && error != EROFS)
    throw CliError(SystemMessage(shown + ": cannot flush its folder " + dir, error));
}

} // namespace

void InstallCleanupHandlers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    {
      // An ignored signal was ignored on purpose by whoever started us (nohup, a background
      // job of a shell without job control): replacing that would end a render it protects.
      struct sigaction inherited{};
      if (::sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
        continue;
      ::sigaction(signalNumber, &action, nullptr);
    }
    // A reader that went away (`2>&1 | head`) or a file-size limit must not end the process
    // between two files: the write that meets them fails instead, and the failure is reported
    // and cleaned up like any other.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
  });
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
  mTarget = FollowLinks(mDestination);
  mDir = FolderOf(mTarget);

  mode_t mode = kFileMode;
  struct stat st{};
  const bool replacing = ::stat(mTarget.c_str(), &st) == 0;
  if (replacing)
  {
    if (S_ISDIR(st.st_mode))
      throw CliError(mDestination + ": is a directory");
    // Renaming would replace a write-protected file; the protection is the user's word.
    if (::access(mTarget.c_str(), W_OK) != 0)
      throw CliError(SystemMessage(mDestination, errno));
    mode = st.st_mode & 07777;
  }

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

void StagedFile::OpenNamed(const std::string& dir, const std::string& name)
{
  const std::string pattern = (fs::path(dir) / ("." + name + ".corvale-XXXXXX")).string();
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
}

// Gives the unnamed file the destination's name. A new name is linked in one step; an existing
// file can only be replaced by a rename, so the data is first linked under a hidden name: for
// the two system calls in between, a SIGKILL would leave that one behind.
void StagedFile::LinkUnnamed()
{
  const std::string procPath = "/proc/self/fd/" + std::to_string(mFd);
  if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, mTarget.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return;
  if (errno != EEXIST)
    throw CliError(SystemMessage(mDestination + ": cannot create", errno));

  const std::string hiddenBase =
    (fs::path(mDir) / ("." + fs::path(mTarget).filename().string() + ".corvale-")).string();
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
  SyncFolder(mDir, mDestination);
}

} // namespace cli

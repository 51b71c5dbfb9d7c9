#include "AudioFile.h"

#include "CliError.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {
// libsndfile keeps the reason for a failed open in one global; batch renders open files on
// several threads, and each must report its own reason.
std::mutex gOpenMutex;
} // namespace

AudioFile::AudioFile(SNDFILE* file, const SF_INFO& info, std::string path)
  : mFile(file)
  , mInfo(info)
  , mPath(std::move(path))
{
}

AudioFile::AudioFile(AudioFile&& other) noexcept
  : mFile(other.mFile)
  , mInfo(other.mInfo)
  , mPath(std::move(other.mPath))
{
  other.mFile = nullptr;
}

AudioFile::~AudioFile()
{
  if (mFile)
    sf_close(mFile);
}

AudioFile AudioFile::OpenRead(const std::string& path)
{
  // Opened by us rather than by libsndfile so that a missing or protected file is reported
  // with the system's reason instead of a generic "cannot open".
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw CliError(SystemMessage(path, errno));
  struct stat st{};
  const bool examined = ::fstat(fd, &st) == 0;
  const int error = errno;
  if (!examined || S_ISDIR(st.st_mode))
  {
    ::close(fd);
    throw CliError(examined ? path + ": is a directory, not an audio file" : SystemMessage(path, error));
  }
  SF_INFO info{};
  // The descriptor is handed over to libsndfile for good: it closes it on sf_close, and when
  // the open fails it closes it too, even when asked not to. Closing it here as well could
  // close a descriptor another thread of a batch has just been given the same number for.
  std::unique_lock<std::mutex> lock(gOpenMutex);
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file)
  {
    const std::string why = sf_strerror(nullptr);
    lock.unlock();
    throw CliError(path + ": cannot read it as audio: " + why);
  }
  return AudioFile(file, info, path);
}

AudioFile AudioFile::OpenWrite(int fd, const std::string& shownPath, const SF_INFO& info)
{
  SF_INFO writeInfo = info;
  writeInfo.frames = 0;
  if (!sf_format_check(&writeInfo))
    throw CliError(shownPath + ": cannot write " + DescribeFormat(info.format) + " at " +
                   std::to_string(info.samplerate) + " Hz with " + std::to_string(info.channels) +
                   " channel(s)");
  // libsndfile gets a descriptor of its own, which it closes whatever happens (see OpenRead);
  // the caller's stays the caller's to close.
  const int ownFd = ::dup(fd);
  if (ownFd < 0)
    throw CliError(SystemMessage(shownPath, errno));
  const std::lock_guard<std::mutex> lock(gOpenMutex);
  SNDFILE* file = sf_open_fd(ownFd, SFM_WRITE, &writeInfo, SF_TRUE);
  if (!file)
    throw CliError(shownPath + ": cannot write " + DescribeFormat(info.format) + ": " + sf_strerror(nullptr));
  return AudioFile(file, writeInfo, shownPath);
}

void AudioFile::Fail(const std::string& what) const
{
  throw CliError(mPath + ": " + what + ": " + sf_strerror(mFile));
}

sf_count_t AudioFile::ReadFloat(float* interleaved, sf_count_t frames)
{
  // A decoder may hand back a short count before the end; keep asking so that every block
  // but the last is full, as the block index of an automation file assumes.
  sf_count_t got = 0;
  while (got < frames)
  {
    const sf_count_t n = sf_readf_float(mFile, interleaved + got * mInfo.channels, frames - got);
    if (n <= 0)
      break;
    got += n;
  }
  if (sf_error(mFile) != SF_ERR_NO_ERROR)
    Fail("read error");
  return got;
}

void AudioFile::WriteFloat(const float* interleaved, sf_count_t frames)
{
  if (sf_writef_float(mFile, interleaved, frames) != frames)
    Fail("write error");
}

void AudioFile::WriteDouble(const double* interleaved, sf_count_t frames)
{
  if (sf_writef_double(mFile, interleaved, frames) != frames)
    Fail("write error");
}

void AudioFile::EnableClipping()
{
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void AudioFile::CopyStringsFrom(const AudioFile& source)
{
  for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
    if (const char* text = sf_get_string(source.mFile, type))
      sf_set_string(mFile, type, text);
}

void AudioFile::Close()
{
  SNDFILE* file = mFile;
  mFile = nullptr;
  const int error = file ? sf_close(file) : 0;
  if (error != 0)
    throw CliError(mPath + ": cannot finish the file: " + sf_error_number(error));
}

std::string DescribeFormat(int format)
{
  auto name = [](int code) -> std::string {
    SF_FORMAT_INFO info{};
    info.format = code;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
      return "format " + std::to_string(code);
    return info.name;
  };
  return name(format & SF_FORMAT_TYPEMASK) + " " + name(format & SF_FORMAT_SUBMASK);
}

} // namespace cli

#include "AudioFile.h"

#include "AudioFileFormat.h"
#include "CliError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {
// libsndfile keeps the reason for a failed open in one global; batch renders open files on
// several threads, and each must report its own reason.
std::mutex gOpenMutex;

uint32_t Little32(const unsigned char* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Big32(const unsigned char* p)
{
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The bytes the audio chunk of a WAV ("data") or AIFF ("SSND") file announces beyond the end of
// the file. A size of 0 or all ones is a streaming writer's "unknown", not a cut.
long long MissingAudioBytes(int fd, long long fileSize)
{
  unsigned char head[12];
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
    return 0;
  const bool riff = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
  const bool form =
    std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
  if (!riff && !form)
    return 0;
  const char* audioChunk = riff ? "data" : "SSND";
  long long offset = sizeof head;
  for (int chunk = 0; chunk < 1000 && offset + 8 <= fileSize; ++chunk)
  {
    unsigned char header[8];
    if (::pread(fd, header, sizeof header, offset) != static_cast<ssize_t>(sizeof header))
      return 0;
    const uint32_t size = riff ? Little32(header + 4) : Big32(header + 4);
    if (std::memcmp(header, audioChunk, 4) == 0)
    {
      const long long held = fileSize - (offset + 8);
      return size == 0 || size == 0xFFFFFFFFu || size <= held ? 0 : static_cast<long long>(size) - held;
    }
    offset += 8 + static_cast<long long>(size) + (size & 1);
  }
  return 0;
}

// Bytes per sample of the plain formats a WAV or AIFF file holds; 0 for the others.
int SampleBytes(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}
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
  , mMissingFrames(other.mMissingFrames)
  , mClipping(other.mClipping)
  , mClipped(other.mClipped)
  , mUnclippedPeak(other.mUnclippedPeak)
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
  const long long missingBytes = S_ISREG(st.st_mode) ? MissingAudioBytes(fd, st.st_size) : 0;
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
  lock.unlock();
  AudioFile audio(file, info, path);
  const int frameBytes = SampleBytes(info.format) * info.channels;
  if (missingBytes > 0 && frameBytes > 0)
    audio.mMissingFrames = (missingBytes + frameBytes - 1) / frameBytes;
  return audio;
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
  // libsndfile stamps floating-point files' peak chunk with the time of writing, so the same
  // render made a second later would be another file. Without it, equal renders are equal
  // files, which is what a batch user checks with a checksum.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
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

template <typename Sample>
void AudioFile::CountOvers(const Sample* interleaved, sf_count_t frames)
{
  if (!mClipping)
    return;
  // Full scale itself is 1.0 (a sample of exactly 1.0 lands one step short of it in an
  // integer format, which is rounding, not damage); beyond it a sample is cut off.
  for (sf_count_t i = 0; i < frames * mInfo.channels; ++i)
  {
    const double magnitude = std::fabs(static_cast<double>(interleaved[i]));
    if (magnitude > 1.0)
    {
      ++mClipped;
      mUnclippedPeak = std::max(mUnclippedPeak, magnitude);
    }
  }
}

void AudioFile::WriteFloat(const float* interleaved, sf_count_t frames)
{
  CountOvers(interleaved, frames);
  if (sf_writef_float(mFile, interleaved, frames) != frames)
    Fail("write error");
}

void AudioFile::WriteDouble(const double* interleaved, sf_count_t frames)
{
  CountOvers(interleaved, frames);
  if (sf_writef_double(mFile, interleaved, frames) != frames)
    Fail("write error");
}

void AudioFile::EnableClipping()
{
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The lossy codecs take floating point and keep what lies beyond full scale.
  mClipping = ClipsOvers(mInfo.format);
}

std::vector<std::string> AudioFile::CopyMetadataFrom(const AudioFile& source)
{
  // libsndfile accepts these chunks for any format and drops them silently where the format
  // has none, so where they are kept is known here: the Broadcast-WAV chunk in WAV and RF64,
  // cue points and the instrument chunk in WAV.
  const int major = mInfo.format & SF_FORMAT_TYPEMASK;
  const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
  std::vector<std::string> lost;
  auto carry = [&](int get, int set, auto& chunk, auto setSize, bool kept, const char* what) {
    if (sf_command(source.mFile, get, &chunk, sizeof chunk) != SF_TRUE)
      return;
    if (!kept || sf_command(mFile, set, &chunk, static_cast<int>(setSize(chunk))) != SF_TRUE)
      lost.emplace_back(what);
  };
  auto whole = [](const auto& chunk) { return sizeof chunk; };
  // A coding history of any length libsndfile reads, not only the 256 bytes of the short form;
  // it takes back only what the history fills (and adds a line for this rendering).
  SF_BROADCAST_INFO_VAR(16000) broadcast{};
  carry(SFC_GET_BROADCAST_INFO, SFC_SET_BROADCAST_INFO, broadcast,
        [](const auto& info) { return offsetof(SF_BROADCAST_INFO, coding_history) + info.coding_history_size; },
        wav || major == SF_FORMAT_RF64, "Broadcast-WAV chunk (description, originator, time reference)");
  // The fixed-size form libsndfile's calls take: the first 100 cue points.
  SF_CUES cues{};
  carry(SFC_GET_CUE, SFC_SET_CUE, cues, whole, wav, "cue points");
  SF_INSTRUMENT instrument{};
  carry(SFC_GET_INSTRUMENT, SFC_SET_INSTRUMENT, instrument, whole, wav, "instrument chunk (loops)");

  bool stringsLost = false;
  for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
    if (const char* text = sf_get_string(source.mFile, type))
      stringsLost |= sf_set_string(mFile, type, text) != 0;
  if (stringsLost)
    lost.emplace_back("text chunks (title, artist and the like)");
  return lost;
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

#include "AudioFile.h"

#include "AudioFileFormat.h"
#include "CliError.h"
#include "FilePaths.h"
#include "WavStream.h"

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

uint64_t Little(const unsigned char* p, int bytes)
{
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

uint64_t Big(const unsigned char* p, int bytes)
{
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value = value << 8 | p[i];
  return value;
}

// How a container lays out its chunks, as far as finding the audio chunk and the size it
// announces goes.
struct ChunkLayout
{
  const char* magic;          // at the start of the file
  const char* forms[2];       // one of them at formAt
  size_t formAt;
  size_t firstChunk;
  size_t idBytes;             // a chunk's identifier (W64: a 16-byte GUID, named by its first 4)
  int sizeBytes;              // the size field after it
  bool bigEndian;
  bool sizeIncludesHeader;
  size_t align;
  const char* audioChunk;
};

constexpr ChunkLayout kLayouts[] = {
  {"RIFF", {"WAVE", nullptr}, 8, 12, 4, 4, false, false, 2, "data"},
  {"RF64", {"WAVE", nullptr}, 8, 12, 4, 4, false, false, 2, "data"},
  {"FORM", {"AIFF", "AIFC"}, 8, 12, 4, 4, true, false, 2, "SSND"},
  {"riff", {"wave", nullptr}, 24, 40, 16, 8, false, true, 8, "data"},
};

const ChunkLayout* LayoutOf(const unsigned char* head)
{
  for (const ChunkLayout& layout : kLayouts)
    if (std::memcmp(head, layout.magic, 4) == 0)
      for (const char* form : layout.forms)
        if (form && std::memcmp(head + layout.formAt, form, 4) == 0)
          return &layout;
  return nullptr;
}

// An RF64 file gives its audio chunk's real size in the "ds64" chunk that comes first; the
// chunk's own 32-bit field then holds all ones.
uint64_t Ds64DataSize(int fd)
{
  unsigned char ds64[36];
  if (::pread(fd, ds64, sizeof ds64, 12) != static_cast<ssize_t>(sizeof ds64) || std::memcmp(ds64, "ds64", 4) != 0)
    return 0;
  return Little(ds64 + 16, 8);
}

// The bytes the audio chunk of a WAV, RF64, W64 or AIFF file announces beyond the end of the
// file. A size of 0 or all ones is a streaming writer's "unknown", not a cut.
long long MissingAudioBytes(int fd, long long fileSize)
{
  unsigned char head[40];
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
    return 0;
  const ChunkLayout* layout = LayoutOf(head);
  if (!layout)
    return 0;
  const bool rf64 = std::memcmp(layout->magic, "RF64", 4) == 0;
  const size_t headerBytes = layout->idBytes + static_cast<size_t>(layout->sizeBytes);
  const uint64_t allOnes = layout->sizeBytes == 8 ? ~uint64_t(0) : 0xFFFFFFFFu;
  long long offset = static_cast<long long>(layout->firstChunk);
  for (int chunk = 0; chunk < 1000 && offset + static_cast<long long>(headerBytes) <= fileSize; ++chunk)
  {
    unsigned char header[24];
    if (::pread(fd, header, headerBytes, offset) != static_cast<ssize_t>(headerBytes))
      return 0;
    const unsigned char* sizeField = header + layout->idBytes;
    uint64_t size = layout->bigEndian ? Big(sizeField, layout->sizeBytes) : Little(sizeField, layout->sizeBytes);
    if (layout->sizeIncludesHeader)
      size = size < headerBytes ? 0 : size - headerBytes;
    if (std::memcmp(header, layout->audioChunk, 4) == 0)
    {
      if (rf64 && size == allOnes)
        size = Ds64DataSize(fd);
      const long long held = fileSize - (offset + static_cast<long long>(headerBytes));
      return size == 0 || size == allOnes || size <= static_cast<uint64_t>(held)
               ? 0
               : static_cast<long long>(size - static_cast<uint64_t>(held));
    }
    if (size > static_cast<uint64_t>(fileSize))
      return 0;
    const uint64_t step = headerBytes + size;
    offset += static_cast<long long>((step + layout->align - 1) / layout->align * layout->align);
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
  , mStream(std::move(other.mStream))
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
  {
    // A failed render's stream takes nothing more: the sizes libsndfile writes at the end
    // would only be dropped, and a header not sent yet would announce audio that never comes.
    if (mStream)
      mStream->Abandon();
    sf_close(mFile);
  }
}

AudioFile AudioFile::OpenRead(const std::string& given)
{
  // Opened by us rather than by libsndfile so that a missing or protected file is reported
  // with the system's reason instead of a generic "cannot open". Standard input is read
  // through a copy of its descriptor, which libsndfile may close.
  const std::string path = ShownInput(given);
  const int fd = IsStandardStream(given) ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                         : ::open(given.c_str(), O_RDONLY | O_CLOEXEC);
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
  struct stat st{};
  if (::fstat(fd, &st) != 0)
    throw CliError(SystemMessage(shownPath, errno));
  std::unique_ptr<WavStream> stream;
  SNDFILE* file = nullptr;
  const std::lock_guard<std::mutex> lock(gOpenMutex);
  if (!S_ISREG(st.st_mode))
  {
    if (!WavStream::Carries(info.format))
      throw CliError(shownPath + ": a pipe or a device takes the audio as it is made, which a " +
                     DescribeFormat(info.format) + " file cannot be written as; WAV can");
    stream = std::make_unique<WavStream>(fd);
    file = sf_open_virtual(&WavStream::Io(), SFM_WRITE, &writeInfo, stream.get());
  }
  else
  {
    // libsndfile gets a descriptor of its own, which it closes whatever happens (see
    // OpenRead); the caller's stays the caller's to close.
    const int ownFd = ::dup(fd);
    if (ownFd < 0)
      throw CliError(SystemMessage(shownPath, errno));
    file = sf_open_fd(ownFd, SFM_WRITE, &writeInfo, SF_TRUE);
  }
  if (!file)
    throw CliError(shownPath + ": cannot write " + DescribeFormat(info.format) + ": " + sf_strerror(nullptr));
  // libsndfile stamps floating-point files' peak chunk with the time of writing, so the same
  // render made a second later would be another file. Without it, equal renders are equal
  // files, which is what a batch user checks with a checksum.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  AudioFile audio(file, writeInfo, shownPath);
  audio.mStream = std::move(stream);
  return audio;
}

void AudioFile::Fail(const std::string& what) const
{
  if (mStream && mStream->Error() != 0)
    throw CliError(SystemMessage(mPath + ": " + what, mStream->Error()));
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
  if (mStream)
    mStream->BeginAudio();
  if (sf_writef_float(mFile, interleaved, frames) != frames)
    Fail("write error");
}

void AudioFile::WriteDouble(const double* interleaved, sf_count_t frames)
{
  CountOvers(interleaved, frames);
  if (mStream)
    mStream->BeginAudio();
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
  if (mStream && file)
    mStream->EndAudio();
  const int error = file ? sf_close(file) : 0;
  if (mStream && mStream->Error() != 0)
    throw CliError(SystemMessage(mPath + ": cannot write", mStream->Error()));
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

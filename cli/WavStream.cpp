/*
 * Turns libsndfile's writes into a one-way byte stream. The callbacks in Io pass each write to
 * Write, which holds the header in mHeader until the audio starts. SendHeader then sets the sizes
 * to unknown and sends the header, and later writes go straight to the descriptor. mPosition and
 * mLength follow the file libsndfile believes it writes, and mSent counts what actually left, so
 * later rewrites of bytes already sent are dropped.
 */
#include "WavStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace cli {

namespace {

constexpr unsigned char kUnknownSize[4] = {0xFF, 0xFF, 0xFF, 0xFF};

uint32_t Little32(const unsigned char* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

WavStream& Of(void* user)
{
  return *static_cast<WavStream*>(user);
}

} // namespace

// One table serves every stream, with the instance passed as user data. Reads always return 0
// bytes, and the length and tell callbacks report the logical mLength and mPosition, not what was
// sent.
SF_VIRTUAL_IO& WavStream::Io()
{
  static SF_VIRTUAL_IO io{
    [](void* user) -> sf_count_t { return Of(user).mLength; },
    [](sf_count_t offset, int whence, void* user) { return Of(user).Seek(offset, whence); },
    [](void*, sf_count_t, void*) -> sf_count_t { return 0; },
    [](const void* data, sf_count_t bytes, void* user) {
      return Of(user).Write(static_cast<const unsigned char*>(data), bytes);
    },
    [](void* user) -> sf_count_t { return Of(user).mPosition; },
  };
  return io;
}

bool WavStream::Carries(int format)
{
  if ((format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV)
    return false;
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return true;
    default:
      return false;
  }
}

// Only the logical position moves. Any whence other than SEEK_CUR or SEEK_END counts from 0, and a
// result below 0 is clamped to 0; for example, with mLength 100, SEEK_END with -8 gives 92.
sf_count_t WavStream::Seek(sf_count_t offset, int whence)
{
  const sf_count_t base = whence == SEEK_CUR ? mPosition : whence == SEEK_END ? mLength : 0;
  mPosition = std::max<sf_count_t>(0, base + offset);
  return mPosition;
}

sf_count_t WavStream::Write(const unsigned char* data, sf_count_t bytes)
{
  // The logical position and length always advance by the full count, and bytes dropped after the
  // end still report as written.
  const sf_count_t start = mPosition;
  mPosition += bytes;
  mLength = std::max(mLength, mPosition);
  if (mEnded || bytes <= 0)
    return bytes;
  if (!mHeaderSent)
  {
    // Until the audio starts the header may be written again, longer (the strings join it).
    if (!(mAudio && start == static_cast<sf_count_t>(mHeader.size())))
    {
      if (mHeader.size() < static_cast<size_t>(start + bytes))
        mHeader.resize(static_cast<size_t>(start + bytes));
      std::memcpy(mHeader.data() + start, data, static_cast<size_t>(bytes));
      return bytes;
    }
    if (!SendHeader())
      return 0;
  }
  // A write over what went out already is the header's sizes again; only what lies beyond goes.
  const sf_count_t fresh = std::max<sf_count_t>(0, start + bytes - std::max(start, mSent));
  // Writing past mSent would leave bytes in between that a stream can never fill, so the write
  // fails with ESPIPE and returns 0.
  if (start > mSent)
  {
    mError = ESPIPE; // a gap: something the stream cannot hold
    return 0;
  }
  if (fresh > 0 && !Send(data + (bytes - fresh), static_cast<size_t>(fresh)))
    return 0;
  return bytes;
}

void WavStream::EndAudio()
{
  if (!mHeaderSent)
    SendHeader();
  mEnded = true;
}

// The RIFF size and the data chunk's size, all ones.
bool WavStream::SendHeader()
{
  mHeaderSent = true;
  // Bytes 4 to 7 hold the RIFF size. A header shorter than 12 bytes goes out unchanged.
  if (mHeader.size() >= 12)
    std::memcpy(mHeader.data() + 4, kUnknownSize, 4);
  // Walks the chunks after the 12-byte RIFF/WAVE start until it finds "data". Each chunk has an
  // 8-byte id-and-size head and a body padded to an even length; for example, a fmt chunk of size
  // 16 at 12 moves the walk to 36.
  for (size_t at = 12; at + 8 <= mHeader.size();)
  {
    if (std::memcmp(mHeader.data() + at, "data", 4) == 0)
    {
      std::memcpy(mHeader.data() + at + 4, kUnknownSize, 4);
      break;
    }
    const uint32_t size = Little32(mHeader.data() + at + 4);
    at += 8 + size + (size & 1);
  }
  return Send(mHeader.data(), mHeader.size());
}

// Loops over partial writes and retries on EINTR, and a write of zero bytes counts as EIO. mSent
// grows only by what was written, so after a failure it marks where the stream stopped.
bool WavStream::Send(const unsigned char* data, size_t bytes)
{
  while (bytes > 0)
  {
    const ssize_t n = ::write(mFd, data, bytes);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      mError = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    bytes -= static_cast<size_t>(n);
    mSent += n;
  }
  return true;
}

} // namespace cli

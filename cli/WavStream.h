// A WAV written front to back into a pipe, a device or standard output, which cannot go back.
//
// libsndfile writes a WAV's header first, the audio after it, and at the end goes back to fill
// in the header's sizes; it refuses a pipe for that reason. Given this stream as its file, it
// writes as usual: the header is held until the audio starts and then sent with its sizes all
// ones, "length unknown", as streaming writers leave them and readers take them (to the end of
// the stream); the audio passes straight on, and the sizes filled in at the end, having nowhere
// to go, are dropped. The audio bytes are the very ones a file would get.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace cli {

class WavStream
{
public:
  explicit WavStream(int fd) : mFd(fd) {}
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  // The callbacks libsndfile writes through, with a WavStream as their user data.
  static SF_VIRTUAL_IO& Io();

  // Whether libsndfile writes `format` so that the stream can carry it: a WAV whose samples are
  // written as they come (no blocks finished at the end).
  static bool Carries(int format);

  // The next write that goes past the header is audio: call before the first sample is written.
  void BeginAudio() { mAudio = true; }
  // The audio is complete: the header goes out if no audio did, and whatever libsndfile writes
  // from now on (the sizes) is dropped.
  void EndAudio();
  // The render failed: nothing more goes out, not even a header that was not sent yet.
  void Abandon() { mEnded = true; }
  // The system's reason for the write that failed, 0 if none did.
  int Error() const { return mError; }

private:
  sf_count_t Write(const unsigned char* data, sf_count_t bytes);
  sf_count_t Seek(sf_count_t offset, int whence);
  bool Send(const unsigned char* data, size_t bytes);
  bool SendHeader();

  int mFd;
  std::vector<unsigned char> mHeader;
  sf_count_t mPosition = 0; // where libsndfile writes next
  sf_count_t mLength = 0;   // the file as libsndfile sees it
  sf_count_t mSent = 0;     // bytes gone down the stream
  bool mAudio = false;
  bool mHeaderSent = false;
  bool mEnded = false;
  int mError = 0;
};

} // namespace cli

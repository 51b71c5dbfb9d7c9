// Owns one libsndfile handle (and the descriptor under it), so that every exit path closes it.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

namespace cli {

class WavStream;

class AudioFile
{
public:
  // Opens an existing file for reading, standard input for "-"; throws CliError naming `path`
  // if it cannot be read.
  static AudioFile OpenRead(const std::string& path);
  // Starts writing through `fd`, which stays the caller's; `shownPath` is the name used in
  // messages. Throws CliError if libsndfile refuses the format. A descriptor that is not a
  // regular file (a pipe, a device) is written front to back as a stream (see WavStream),
  // which only a WAV of plain samples can be: anything else is refused.
  static AudioFile OpenWrite(int fd, const std::string& shownPath, const SF_INFO& info);

  AudioFile(AudioFile&& other) noexcept;
  AudioFile& operator=(AudioFile&&) = delete;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  ~AudioFile();

  const SF_INFO& Info() const { return mInfo; }
  int Channels() const { return mInfo.channels; }
  int SampleRate() const { return mInfo.samplerate; }
  sf_count_t Frames() const { return mInfo.frames; }
  const std::string& Path() const { return mPath; }
  // For a WAV, RF64, W64 or AIFF file cut short (a copy or a recording that stopped early): how many
  // frames its header announces beyond those the file holds; libsndfile reads only what is
  // there. 0 for a complete file, another format, or a streamed header that gives no length.
  sf_count_t MissingFrames() const { return mMissingFrames; }

  // Reads up to `frames` interleaved frames, fewer only at the end of the file.
  sf_count_t ReadFloat(float* interleaved, sf_count_t frames);
  void WriteFloat(const float* interleaved, sf_count_t frames);
  void WriteDouble(const double* interleaved, sf_count_t frames);
  // Overs clip at full scale rather than wrap round in integer formats, and are counted.
  void EnableClipping();
  // With clipping on in an integer format: the samples written beyond full scale, and the
  // largest magnitude among them (0 when none was).
  long long ClippedSamples() const { return mClipped; }
  double UnclippedPeak() const { return mUnclippedPeak; }
  // Carries over what the source holds and this file's format can keep: the Broadcast-WAV
  // chunk (description, originator, time reference), cue points, the instrument chunk with its
  // loops, and the title, artist, date and the like. Returns what the source held that this
  // format has no room for, e.g. {"Broadcast-WAV chunk", "cue points"}. Before any audio.
  std::vector<std::string> CopyMetadataFrom(const AudioFile& source);
  // Finishes the file (header sizes included); throws CliError if that fails.
  void Close();

private:
  AudioFile(SNDFILE* file, const SF_INFO& info, std::string path);
  [[noreturn]] void Fail(const std::string& what) const;
  template <typename Sample>
  void CountOvers(const Sample* interleaved, sf_count_t frames);

  SNDFILE* mFile = nullptr;
  std::unique_ptr<WavStream> mStream; // when written as a stream; outlives mFile, which writes into it
  SF_INFO mInfo{};
  sf_count_t mMissingFrames = 0;
  bool mClipping = false;
  long long mClipped = 0;
  double mUnclippedPeak = 0.0;
  std::string mPath;
};

// "WAV 24-bit PCM": the major format and subtype of an SF_INFO format, for messages.
std::string DescribeFormat(int format);

} // namespace cli

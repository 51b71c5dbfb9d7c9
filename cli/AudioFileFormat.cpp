#include "AudioFileFormat.h"

#include "AudioFile.h"
#include "CliError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace cli {

namespace {

bool IsLossy(int subtype)
{
  switch (subtype)
  {
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
      return true;
    default:
      return false;
  }
}

struct Container
{
  const char* extension; // lower case, with its dot
  int major;
  const char* name;
};

const Container kContainers[] = {
  {".wav", SF_FORMAT_WAV, "WAV"},   {".w64", SF_FORMAT_W64, "W64"},   {".aif", SF_FORMAT_AIFF, "AIFF"},
  {".aiff", SF_FORMAT_AIFF, "AIFF"}, {".flac", SF_FORMAT_FLAC, "FLAC"}, {".ogg", SF_FORMAT_OGG, "Ogg"},
  {".mp3", SF_FORMAT_MPEG, "MP3"},  {".caf", SF_FORMAT_CAF, "CAF"},
};

// The containers that hold 64-bit float as such. AIFF holds it only in its AIFC variant, which
// many AIFF readers refuse; FLAC, Ogg and MP3 have no float samples at all.
const int kFloat64Containers[] = {SF_FORMAT_WAV, SF_FORMAT_W64, SF_FORMAT_CAF};

const Container* ContainerOf(const std::string& path)
{
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Container& container : kContainers)
    if (extension == container.extension)
      return &container;
  return nullptr;
}

bool Writable(int format, int rate, int channels)
{
  SF_INFO info{};
  info.format = format;
  info.samplerate = rate;
  info.channels = channels;
  return sf_format_check(&info) != 0;
}

// How much of a sample a subtype keeps, for choosing the nearest: bits of resolution, the
// companded and ADPCM formats counted with the 16-bit ones they stand for, and the lossy codecs,
// which decode to floating point, with float.
int Depth(int subtype)
{
  switch (subtype)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    case SF_FORMAT_FLOAT:
      return 33; // float's 24-bit mantissa, but above PCM_32 for its range
    default:
      return IsLossy(subtype) ? 33 : 16;
  }
}

// The plain sample formats, then the lossy codecs for the containers that hold only those.
std::vector<int> Candidates(int inputSubtype)
{
  std::vector<int> plain = {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24,
                            SF_FORMAT_PCM_32, SF_FORMAT_FLOAT,  SF_FORMAT_DOUBLE};
  const int depth = Depth(inputSubtype);
  // Same depth or deeper first, nearest first; then shallower, nearest first.
  std::stable_sort(plain.begin(), plain.end(), [depth](int a, int b) {
    const int da = Depth(a) - depth, db = Depth(b) - depth;
    if ((da >= 0) != (db >= 0))
      return da >= 0;
    return std::abs(da) < std::abs(db);
  });
  // A lossy codec is not carried into another container (an MP3 inside a WAV): its samples are
  // decoded, and written as the nearest plain format.
  if (!IsLossy(inputSubtype))
    plain.insert(plain.begin(), inputSubtype);
  plain.insert(plain.end(), {SF_FORMAT_VORBIS, SF_FORMAT_MPEG_LAYER_III});
  return plain;
}

} // namespace

bool NameHoldsFloat64(const std::string& path)
{
  const Container* container = ContainerOf(path);
  return container && std::find(std::begin(kFloat64Containers), std::end(kFloat64Containers), container->major) !=
                        std::end(kFloat64Containers);
}

void CheckFloat64Name(const std::string& path)
{
  const Container* container = ContainerOf(path);
  if (container && !NameHoldsFloat64(path))
    throw UsageError(path + ": " + container->name +
                     " cannot hold 64-bit float; --float64 writes a name ending in .wav, .w64 or .caf");
}

int OutputFormat(const std::string& path, int inputFormat, int rate, int channels, bool float64)
{
  const Container* container = ContainerOf(path);
  if (float64)
  {
    CheckFloat64Name(path);
    return (container ? container->major : SF_FORMAT_WAV) | SF_FORMAT_DOUBLE;
  }
  const int inputMajor = inputFormat & SF_FORMAT_TYPEMASK;
  // The input's own format, byte order included, where the name keeps its container. A ".wav"
  // also names WAVE_FORMAT_EXTENSIBLE and RF64, which is how WAV goes past 4 GB.
  const bool sameContainer = container && (container->major == inputMajor ||
                                           (container->major == SF_FORMAT_WAV &&
                                            (inputMajor == SF_FORMAT_WAVEX || inputMajor == SF_FORMAT_RF64)));
  if ((!container || sameContainer) && Writable(inputFormat, rate, channels))
    return inputFormat;
  const int major = container ? container->major : inputMajor;
  for (int subtype : Candidates(inputFormat & SF_FORMAT_SUBMASK))
    if (Writable(major | subtype, rate, channels))
      return major | subtype;
  throw CliError(path + ": cannot write " + (container ? container->name : DescribeFormat(inputFormat)) + " at " +
                 std::to_string(rate) + " Hz with " + std::to_string(channels) + " channel(s)");
}

bool ClipsOvers(int format)
{
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE && !IsLossy(subtype);
}

} // namespace cli

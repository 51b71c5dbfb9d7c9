/*
 * Turns audio files into one buffer per channel and back through libsndfile, and parses the two
 * command-line forms the hosts share. ReadAudio and WriteFloatWav each go through one interleaved
 * buffer of frames × channels samples, moving every sample between that layout and the planar one.
 * BlockPlan and SplitAssignment throw std::invalid_argument on text they cannot parse.
 */
#include "HostAudio.h"

#include <sndfile.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace testhost {

PlanarAudio ReadAudio(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  // A file that yields fewer frames than its header promised is an error, not a shorter buffer.
  if (read != info.frames)
    throw std::runtime_error(path + ": short read");

  PlanarAudio audio;
  audio.rate = info.samplerate;
  audio.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
    for (size_t c = 0; c < audio.channels.size(); ++c)
      audio.channels[c][i] = interleaved[i * audio.channels.size() + c];
  return audio;
}

void WriteFloatWav(const std::string& path, const PlanarAudio& audio)
{
  SF_INFO info{};
  info.samplerate = audio.rate;
  info.channels = static_cast<int>(audio.channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  // libsndfile stamps a float file's peak chunk with the time of writing: without it, the same
  // render is the same file whenever it is made, and renders compare with cmp.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const size_t channels = audio.channels.size();
  std::vector<float> interleaved(static_cast<size_t>(audio.Frames()) * channels);
  for (size_t i = 0; i < static_cast<size_t>(audio.Frames()); ++i)
    for (size_t c = 0; c < channels; ++c)
      interleaved[i * channels + c] = audio.channels[c][i];
  const sf_count_t written = sf_writef_float(file, interleaved.data(), audio.Frames());
  const int closed = sf_close(file);
  // A failed close can lose buffered data, so it fails the write as well as a short count does.
  if (written != audio.Frames() || closed != 0)
    throw std::runtime_error(path + ": write failed");
}

BlockPlan::BlockPlan(const std::string& text)
{
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
  {
    size_t used = 0;
    int size = 0;
    try
    {
      size = std::stoi(item, &used);
    }
    catch (const std::exception&)
    {
      used = 0;
    }
    // "12x" parses 2 of 3 characters and is refused; an empty item from ",64" makes stoi throw, so
    // used stays 0.
    if (used == 0 || used != item.size() || size < 1 || size > 65536)
      throw std::invalid_argument("block size '" + item + "' is not a whole number in 1..65536");
    mSizes.push_back(size);
  }
  // Also reached on empty text, since getline then yields no item.
  if (mSizes.empty())
    throw std::invalid_argument("no block size given");
  mLargest = *std::max_element(mSizes.begin(), mSizes.end());
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text)
{
  const size_t at = text.find('=');
  // At 0 the name would be empty; an empty value after '=' is still returned.
  if (at == std::string::npos || at == 0)
    throw std::invalid_argument("'" + text + "' is not of the form name=value");
  return {text.substr(0, at), text.substr(at + 1)};
}

} // namespace testhost

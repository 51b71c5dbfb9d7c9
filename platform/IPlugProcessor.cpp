#include "IPlugProcessor.h"

#include "IOLayouts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace iplug {

namespace {

std::vector<std::pair<int, int>> ChannelCounts(const std::vector<IOLayout>& layouts)
{
  std::vector<std::pair<int, int>> counts;
  for (const IOLayout& layout : layouts)
    counts.emplace_back(layout.NumInputChannels(), layout.NumOutputChannels());
  return counts;
}

} // namespace

IPlugProcessor::IPlugProcessor(const Config& config)
  : mLatency(config.latency)
  , mLayouts(ChannelCounts(ParseIOLayouts(config.channelIOStr)))
{
  if (!mLayouts.empty())
  {
    mNumIn = mLayouts.back().first;
    mNumOut = mLayouts.back().second;
  }
}

void IPlugProcessor::ProcessBlock(sample** inputs, sample** outputs, int nFrames)
{
  for (int c = 0; c < kMaxChannels; ++c)
    std::copy(inputs[c], inputs[c] + std::max(nFrames, 0), outputs[c]);
}

bool IPlugProcessor::SetChannelLayout(int nInputs, int nOutputs)
{
  if (std::find(mLayouts.begin(), mLayouts.end(), std::make_pair(nInputs, nOutputs)) == mLayouts.end())
    return false;
  if (nInputs > kMaxChannels || nOutputs > kMaxChannels)
    return false;
  mNumIn = nInputs;
  mNumOut = nOutputs;
  return true;
}

void IPlugProcessor::SetBlockSize(int blockSize)
{
  blockSize = std::max(blockSize, 1);
  for (int c = 0; c < kMaxChannels; ++c)
  {
    mInBuffers[c].assign(static_cast<size_t>(blockSize), 0.0);
    mOutBuffers[c].assign(static_cast<size_t>(blockSize), 0.0);
  }
  mBlockSize = blockSize;
}

void IPlugProcessor::Render(const float* const* inputs, int offset, int nFrames)
{
  sample* in[kMaxChannels];
  sample* out[kMaxChannels];
  for (int c = 0; c < kMaxChannels; ++c)
  {
    in[c] = mInBuffers[c].data();
    out[c] = mOutBuffers[c].data();
    if (c < mNumIn)
      for (int i = 0; i < nFrames; ++i)
        in[c][i] = static_cast<sample>(inputs[c][offset + i]);
    else
      std::fill(in[c], in[c] + nFrames, 0.0); // the silent input of a narrower layout
  }
  ProcessBlock(in, out, nFrames);
}

template <typename Sample>
void IPlugProcessor::ProcessInPieces(const float* const* inputs, Sample* const* outputs, int nFrames)
{
  // A block longer than the buffers is processed in pieces rather than by growing them here:
  // growing would allocate on the audio thread. At steady settings the pieces sound exactly
  // like one block, since the chain carries all its state across blocks. While a filter
  // selector glides they do not: its pot takes one glide step per ProcessBlock, so a block cut
  // in two takes two steps where the whole block takes one. A block with no frames still
  // reaches ProcessBlock: it steps the glides and reports the latency a host's changes caused.
  int offset = 0;
  do
  {
    const int frames = std::min(std::max(nFrames - offset, 0), std::max(mBlockSize, 1));
    Render(inputs, offset, frames);
    for (int c = 0; c < mNumOut; ++c)
      for (int i = 0; i < frames; ++i)
        outputs[c][offset + i] = static_cast<Sample>(mOutBuffers[c][static_cast<size_t>(i)]);
    offset += frames;
  } while (offset < nFrames);
}

void IPlugProcessor::ProcessBuffers(const float* const* inputs, double* const* outputs, int nFrames)
{
  ProcessInPieces(inputs, outputs, nFrames);
}

void IPlugProcessor::ProcessBuffers(const float* const* inputs, float* const* outputs, int nFrames)
{
  ProcessInPieces(inputs, outputs, nFrames);
}

} // namespace iplug

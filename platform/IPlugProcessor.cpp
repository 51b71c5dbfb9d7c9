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
  blockSize = std::max(blockSize, 0);
  for (int c = 0; c < kMaxChannels; ++c)
  {
    mInBuffers[c].assign(static_cast<size_t>(blockSize), 0.0);
    mOutBuffers[c].assign(static_cast<size_t>(blockSize), 0.0);
  }
  mBlockSize = blockSize;
}

void IPlugProcessor::Render(const float* const* inputs, int nFrames)
{
  if (nFrames > mBlockSize)
  {
    SetBlockSize(nFrames);
    OnReset();
  }

  const int frames = std::max(nFrames, 0);
  sample* in[kMaxChannels];
  sample* out[kMaxChannels];
  for (int c = 0; c < kMaxChannels; ++c)
  {
    in[c] = mInBuffers[c].data();
    out[c] = mOutBuffers[c].data();
    if (c < mNumIn)
      for (int i = 0; i < frames; ++i)
        in[c][i] = static_cast<sample>(inputs[c][i]);
    else
      std::fill(in[c], in[c] + frames, 0.0); // the silent input of a narrower layout
  }
  ProcessBlock(in, out, nFrames);
}

void IPlugProcessor::ProcessBuffers(const float* const* inputs, double* const* outputs, int nFrames)
{
  Render(inputs, nFrames);
  for (int c = 0; c < mNumOut; ++c)
    std::copy(mOutBuffers[c].data(), mOutBuffers[c].data() + std::max(nFrames, 0), outputs[c]);
}

void IPlugProcessor::ProcessBuffers(const float* const* inputs, float* const* outputs, int nFrames)
{
  Render(inputs, nFrames);
  for (int c = 0; c < mNumOut; ++c)
    for (int i = 0; i < nFrames; ++i)
      outputs[c][i] = static_cast<float>(mOutBuffers[c][static_cast<size_t>(i)]);
}

} // namespace iplug

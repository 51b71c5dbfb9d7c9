// The host bypass's pass-through: the input delayed by the latency the plug-in reports, so the
// host's delay compensation stays in step while the plug-in is bypassed. It is fed on every
// block, bypassed or not, so that switching bypass on hands out the samples that really came
// in `latency` samples ago. Shared by every format's binding.
#pragma once

#include <algorithm>
#include <array>

namespace iplug {

class BypassDelay
{
public:
  // Far beyond any latency the plug-in reports; a power of two for the wrap-around.
  static constexpr int kCapacity = 1 << 13;

  void Clear()
  {
    for (auto& line : mLines)
      line.fill(0.0f);
    mWrite = 0;
  }

  // Feeds nFrames of the first nIn input channels; with `write`, also hands each of the first
  // nOut output channels its input of `latency` samples ago. An output may alias its own input.
  void Process(const float* const* inputs, float* const* outputs, int nFrames, int nIn, int nOut, int latency,
               bool write)
  {
    constexpr int mask = kCapacity - 1;
    latency = std::min(latency, mask);
    for (int c = 0; c < nIn; ++c)
    {
      float* line = mLines[static_cast<size_t>(c)].data();
      const float* in = inputs[c];
      if (write && c < nOut)
      {
        float* out = outputs[c];
        for (int i = 0, w = mWrite; i < nFrames; ++i, w = (w + 1) & mask)
        {
          line[w] = in[i];
          out[i] = line[(w - latency) & mask];
        }
      }
      else
      {
        // Only fed, as it is on every processed block: whole runs up to the ring's end.
        for (int done = 0, w = mWrite; done < nFrames;)
        {
          const int run = std::min(nFrames - done, kCapacity - w);
          std::copy(in + done, in + done + run, line + w);
          done += run;
          w = (w + run) & mask;
        }
      }
    }
    mWrite = (mWrite + std::max(nFrames, 0)) & mask;
  }

private:
  std::array<std::array<float, kCapacity>, 2> mLines{};
  int mWrite = 0;
};

} // namespace iplug

// What both test hosts share around the plug-in: the input file read whole into one buffer per
// channel, the output written as 32-bit float WAV, the block sizes a render cycles through, and
// the clock the timing mode reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

struct PlanarAudio
{
  int rate = 0;
  std::vector<std::vector<float>> channels;

  int64_t Frames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};

// Throws std::runtime_error naming the file on failure.
PlanarAudio ReadAudio(const std::string& path);
// Always 32-bit float, whatever the input was: the format the comparisons read back bit for bit.
void WriteFloatWav(const std::string& path, const PlanarAudio& audio);

// "64" for fixed blocks, "64,17,300" for blocks that cycle through the list. Every size is
// 1..65536; throws std::invalid_argument otherwise.
class BlockPlan
{
public:
  explicit BlockPlan(const std::string& text);

  int Largest() const { return mLargest; }
  int First() const { return mSizes.front(); }
  // The size of block number `index`, before clipping to what is left of the input.
  int Size(int64_t index) const { return mSizes[static_cast<size_t>(index % static_cast<int64_t>(mSizes.size()))]; }

private:
  std::vector<int> mSizes;
  int mLargest = 0;
};

// Runs the whole of `in` through `process(inputs, outputs, frames, blockIndex)` in the plan's
// blocks, writing into `out`, whose channels must already hold as many frames as `in`.
template <typename Process>
void RenderInBlocks(const PlanarAudio& in, PlanarAudio& out, const BlockPlan& plan, Process&& process)
{
  std::vector<const float*> inputs(in.channels.size());
  std::vector<float*> outputs(out.channels.size());
  int64_t block = 0;
  for (int64_t done = 0; done < in.Frames(); ++block)
  {
    const int64_t left = in.Frames() - done;
    const int frames = static_cast<int>(plan.Size(block) < left ? plan.Size(block) : left);
    for (size_t c = 0; c < inputs.size(); ++c)
      inputs[c] = in.channels[c].data() + done;
    for (size_t c = 0; c < outputs.size(); ++c)
      outputs[c] = out.channels[c].data() + done;
    process(inputs.data(), outputs.data(), frames, block);
    done += frames;
  }
}

// Splits "name=value" at the first '='; throws std::invalid_argument without one.
std::pair<std::string, std::string> SplitAssignment(const std::string& text);

// Nanoseconds on a monotonic clock.
inline int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

} // namespace testhost

// What every real-time run drives through a processing path: block lengths from 0 to the
// maximum, both ends included, and for every control a new value each block. Half the values
// land on whole numbers, so switches toggle (the host bypass among them), stepped controls sit
// on their steps and the latency moves through all its values; the rest fall between.
#pragma once

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace rtstage {

// Blocks per run: enough for every pairing of settings to follow every other several times.
constexpr long kBlocks = 1500;
// The largest block a run announces and sends.
constexpr int kMaxBlock = 4096;
// A state saved some blocks before is restored this often.
constexpr long kRestoreEvery = 37;
// Every delay the plug-in reports (oversampling 64, low-pass 17, both): a run must see them all.
const std::set<int> kEveryLatency = {0, 17, 64, 81};

class Workload
{
public:
  explicit Workload(unsigned seed, int maxBlock = kMaxBlock) : mRandom(seed), mMaxBlock(maxBlock) {}

  int Frames(long block)
  {
    switch (block % 4)
    {
    case 0:
      return 0;
    case 1:
      return mMaxBlock;
    case 2:
      return 1;
    default:
      return std::uniform_int_distribution<int>(0, mMaxBlock)(mRandom);
    }
  }

  double Value(double minimum, double maximum)
  {
    const double value = std::uniform_real_distribution<double>(minimum, maximum)(mRandom);
    return std::bernoulli_distribution(0.5)(mRandom) ? std::round(value) : value;
  }

private:
  std::minstd_rand mRandom;
  int mMaxBlock;
};

// Planar buffers of the largest block: noise in, room out.
struct Buffers
{
  Buffers(int inputs, int outputs, int frames = kMaxBlock, unsigned seed = 7)
  {
    std::minstd_rand random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    in.assign(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(frames)));
    out.assign(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(frames)));
    for (std::vector<float>& channel : in)
      for (float& s : channel)
        s = sample(random);
    for (std::vector<float>& channel : in)
      mInputs.push_back(channel.data());
    for (std::vector<float>& channel : out)
      mOutputs.push_back(channel.data());
  }
  const float* const* Inputs() const { return mInputs.data(); }
  float* const* Outputs() const { return mOutputs.data(); }

  std::vector<std::vector<float>> in, out;

private:
  std::vector<const float*> mInputs;
  std::vector<float*> mOutputs;
};

} // namespace rtstage

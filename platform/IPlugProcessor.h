// The audio side of the framework: sample rate, block size, latency, channel layout, and the
// conversion between a host's single-precision buffers and the double buffers a plug-in
// processes.
#pragma once

#include "IPlugConfig.h"

#include <atomic>
#include <utility>
#include <vector>

namespace iplug {

using sample = double;

class IPlugProcessor
{
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;

  // Called once per host block with nFrames doubles in every channel of both arrays.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  // Called once the sample rate is known, before processing starts.
  virtual void OnReset() {}
  // Called when a host switches processing on (true) for a new stream, before its first block,
  // by the bindings whose hosts do (the Linux plug-ins' activation).
  virtual void OnActivate(bool /*active*/) {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // Tells the host about a new signal latency; a host binding overrides it to pass it on.
  virtual void SetLatency(int latency) { mLatency.store(latency, std::memory_order_relaxed); }
  // The latency the plug-in's current settings cause, which a binding reports before the first
  // block (ProcessBlock reports it afterwards). A plug-in whose latency depends on its settings
  // overrides it.
  virtual int CurrentLatency() const { return GetLatency(); }

  // Selects one of the configuration's channel layouts; false (and nothing changed) for one the
  // plug-in does not offer.
  bool SetChannelLayout(int nInputs, int nOutputs);
  int NInChannels() const { return mNumIn; }
  int NOutChannels() const { return mNumOut; }

  // Host side.
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  // Sizes the buffers for the longest block the host says it will send. It allocates, so a
  // binding calls it only while the audio thread is not processing.
  void SetBlockSize(int blockSize);
  // One host block: converts the single-precision inputs to double, calls ProcessBlock (in
  // pieces of the buffers' length when the host sends more than it announced) and hands back
  // the double outputs exactly as processed.
  void ProcessBuffers(const float* const* inputs, double* const* outputs, int nFrames);
  // The same, rounding the outputs back to single precision as a host's buffers do.
  void ProcessBuffers(const float* const* inputs, float* const* outputs, int nFrames);

private:
  // Internal channel count: the plug-in always sees two inputs and two outputs; a mono layout
  // gets a silent second input and a second output that nobody reads.
  static constexpr int kMaxChannels = 2;

  // Frames offset … offset + nFrames - 1 of the inputs, which fit the buffers, through ProcessBlock.
  void Render(const float* const* inputs, int offset, int nFrames);
  template <typename Sample>
  void ProcessInPieces(const float* const* inputs, Sample* const* outputs, int nFrames);

  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  // Written by the audio thread after a block and, in the Linux plug-ins, by whichever thread
  // sets a parameter (so that a host sees a new latency before the next block); read by both.
  std::atomic<int> mLatency{0};
  int mNumIn = kMaxChannels;
  int mNumOut = kMaxChannels;
  // The (inputs, outputs) pairs of the configuration's channel I/O text, e.g. {1,1},{2,2}.
  std::vector<std::pair<int, int>> mLayouts;
  std::vector<sample> mInBuffers[kMaxChannels];
  std::vector<sample> mOutBuffers[kMaxChannels];
};

} // namespace iplug

#include "RenderEngine.h"

#include "AudioFile.h"
#include "CliError.h"
#include "FilePaths.h"
#include "ProgressBar.h"
#include "StagedFile.h"
#include "plugin/Corvale.h"

#include <algorithm>
#include <memory>

namespace cli {

namespace {

// The filter networks are designed from the rate; at or below this they no longer hold.
constexpr int kLowestRefusedRate = 10000;

void CheckInput(const AudioFile& in)
{
  if (in.Channels() < 1 || in.Channels() > 2)
    throw CliError(in.Path() + ": " + std::to_string(in.Channels()) +
                   " channels; only mono and stereo files can be rendered");
  if (in.SampleRate() <= kLowestRefusedRate)
    throw CliError(in.Path() + ": sample rate " + std::to_string(in.SampleRate()) +
                   " Hz is too low; the filter designs need more than 10 kHz");
}

bool IsFloatSubtype(int format)
{
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

void Deliver(Corvale& plugin, int index, double value)
{
  plugin.GetParam(index)->Set(value);
  plugin.OnParamChange(index, iplug::kHost);
}

// Writes the plug-in's outputs, first dropping the frames that only carry its latency.
class OutputWriter
{
public:
  OutputWriter(AudioFile& file, int channels, int blockSize, bool exact)
    : mFile(file)
    , mChannels(channels)
    , mExact(exact)
  {
    const size_t samples = static_cast<size_t>(blockSize) * static_cast<size_t>(channels);
    if (exact)
      mDoubles.resize(samples);
    else
      mFloats.resize(samples);
  }

  void Skip(long long frames) { mSkip = frames; }

  void Write(double* const* outputs, int frames)
  {
    const int skipped = static_cast<int>(std::min<long long>(mSkip, frames));
    mSkip -= skipped;
    const int n = frames - skipped;
    if (n == 0)
      return;
    for (int c = 0; c < mChannels; ++c)
      for (int i = 0; i < n; ++i)
      {
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(mChannels) + static_cast<size_t>(c);
        const double v = outputs[c][skipped + i];
        // A host's buffers are single precision: round once here, as they would.
        if (mExact)
          mDoubles[at] = v;
        else
          mFloats[at] = static_cast<float>(v);
      }
    if (mExact)
      mFile.WriteDouble(mDoubles.data(), n);
    else
      mFile.WriteFloat(mFloats.data(), n);
  }

private:
  AudioFile& mFile;
  int mChannels;
  bool mExact;
  long long mSkip = 0;
  std::vector<double> mDoubles;
  std::vector<float> mFloats;
};

// Hands the progress bar whole fractions of a second rather than every block.
class ProgressFeed
{
public:
  ProgressFeed(ProgressBar* bar, int rate) : mBar(bar), mRate(rate) {}
  ~ProgressFeed() { Flush(); }
  void Add(int frames)
  {
    mPending += frames;
    if (mPending >= mRate / 4)
      Flush();
  }

private:
  void Flush()
  {
    if (mBar && mPending > 0)
      mBar->Advance(static_cast<double>(mPending) / mRate);
    mPending = 0;
  }
  ProgressBar* mBar;
  int mRate;
  long long mPending = 0;
};

} // namespace

double ProbeSeconds(const std::string& path)
{
  try
  {
    const AudioFile file = AudioFile::OpenRead(path);
    return file.SampleRate() > 0 ? static_cast<double>(file.Frames()) / file.SampleRate() : 0.0;
  }
  catch (const CliError&)
  {
    return 0.0;
  }
}

RenderResult RenderFile(const std::string& input, const std::string& output, const RenderSettings& settings,
                        ProgressBar* progress)
{
  AudioFile in = AudioFile::OpenRead(input);
  CheckInput(in);
  if (IsSameFile(input, output))
    throw CliError(output + ": is the input file; the input is never overwritten, choose another output");

  SF_INFO outInfo = in.Info();
  if (settings.float64)
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  StagedFile staged(output);
  AudioFile out = AudioFile::OpenWrite(staged.Fd(), output, outInfo);
  out.CopyStringsFrom(in);
  if (!IsFloatSubtype(outInfo.format))
    out.EnableClipping();

  const int channels = in.Channels();
  const int blockSize = settings.blockSize;
  auto plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
  plugin->SetChannelLayout(channels, channels);
  plugin->SetSampleRate(in.SampleRate());
  plugin->SetBlockSize(blockSize);
  for (const ParamSetting& setting : settings.params)
    Deliver(*plugin, setting.index, setting.value);
  plugin->OnReset();

  std::vector<float> interleaved(static_cast<size_t>(blockSize) * static_cast<size_t>(channels));
  std::vector<float> inBuffers[2];
  std::vector<double> outBuffers[2];
  const float* inputs[2] = {};
  double* outputs[2] = {};
  for (int c = 0; c < channels; ++c)
  {
    inBuffers[c].resize(static_cast<size_t>(blockSize));
    outBuffers[c].resize(static_cast<size_t>(blockSize));
    inputs[c] = inBuffers[c].data();
    outputs[c] = outBuffers[c].data();
  }
  OutputWriter writer(out, channels, blockSize, settings.float64);
  ProgressFeed feed(progress, in.SampleRate());

  RenderResult result;
  size_t nextEvent = 0;
  auto processBlock = [&](int frames) {
    const std::vector<AutomationEvent>& events = settings.automation;
    for (; nextEvent < events.size() && events[nextEvent].block == result.blocks; ++nextEvent)
      Deliver(*plugin, events[nextEvent].index, events[nextEvent].value);
    plugin->ProcessBuffers(inputs, outputs, frames);
    ++result.blocks;
  };

  long long latencyToDrop = 0;
  for (;;)
  {
    const int frames = static_cast<int>(in.ReadFloat(interleaved.data(), blockSize));
    if (frames == 0)
      break;
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
        inBuffers[c][static_cast<size_t>(i)] = interleaved[static_cast<size_t>(i * channels + c)];
    processBlock(frames);
    if (settings.compensateLatency && result.blocks == 1)
    {
      latencyToDrop = plugin->GetLatency();
      writer.Skip(latencyToDrop);
    }
    writer.Write(outputs, frames);
    result.frames += frames;
    feed.Add(frames);
  }

  // The frames still inside the plug-in come out on silence; as many as were dropped at the
  // start, so the output keeps the input's length.
  for (int c = 0; c < channels; ++c)
    std::fill(inBuffers[c].begin(), inBuffers[c].end(), 0.0f);
  for (long long left = latencyToDrop; left > 0;)
  {
    const int frames = static_cast<int>(std::min<long long>(left, blockSize));
    processBlock(frames);
    writer.Write(outputs, frames);
    left -= frames;
  }

  out.Close();
  staged.Commit();
  result.latency = plugin->GetLatency();
  result.unappliedChanges = static_cast<long long>(settings.automation.size() - nextEvent);
  return result;
}

} // namespace cli

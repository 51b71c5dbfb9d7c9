#include "RenderEngine.h"

#include "AudioFile.h"
#include "AudioFileFormat.h"
#include "CliError.h"
#include "CliHost.h"
#include "FilePaths.h"
#include "ProgressBar.h"
#include "StagedFile.h"
#include "WavStream.h"
#include "plugin/Corvale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <type_traits>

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

// What a pipe, a device or standard output gets: a WAV, the only container libsndfile's
// samples can stream in, with the samples as they would be in the file where WAV holds them
// (8-bit as WAV's unsigned bytes) and as 32-bit float where it does not (compressed inputs).
int StreamFormat(int format)
{
  const int subtype = format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_PCM_S8)
    return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  if (WavStream::Carries(SF_FORMAT_WAV | subtype))
    return SF_FORMAT_WAV | subtype;
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

// A plain value straight into the parameter, as the chunk restore sets its values. The host's
// normalised route would pass a continuous value through (v - min) / (max - min) and back,
// which can move it by an ulp: the settings typed or stored must be the ones processed.
void Deliver(Corvale& plugin, int index, double value)
{
  plugin.GetParam(index)->Set(value);
  plugin.OnParamChange(index, iplug::kHost);
}

// The state, then the options over it; the instance is not yet initialised.
void ApplySettings(Corvale& plugin, const RenderSettings& settings)
{
  if (settings.state)
    RestoreState(plugin, *settings.state);
  for (const ParamSetting& setting : settings.params)
    Deliver(plugin, setting.index, setting.value);
}

// Writes the plug-in's outputs, kept in line with the input when asked: the frames that only
// carry the latency are dropped, more of them when the latency grows mid-file, and silence
// fills the frames the plug-in skips over when it shrinks. Either way every later output frame
// stands at its input frame's position, and nothing goes past `limit` frames in all.
class OutputWriter
{
public:
  OutputWriter(AudioFile& file, int channels, int blockSize)
    : mFile(file)
    , mChannels(channels)
    , mBlockSize(blockSize)
  {
  }

  // The latency the output is to be lined up for from the next Write on.
  void AlignFor(long long latency)
  {
    mPending += latency - mAlignedFor;
    mAlignedFor = latency;
  }
  long long PendingSkip() const { return std::max<long long>(mPending, 0); }
  long long Written() const { return mWritten; }
  // The largest magnitude written, before the file's format rounds or clips it.
  double Peak() const { return mPeak; }
  void Limit(long long frames) { mLimit = frames; }

  template <typename Sample>
  void Write(const Sample* const* outputs, int frames)
  {
    std::vector<Sample>& interleaved = Interleaved<Sample>();
    interleaved.resize(static_cast<size_t>(mBlockSize) * static_cast<size_t>(mChannels));
    // A shrunk latency: the plug-in's output jumps ahead by that many input frames.
    while (mPending < 0)
    {
      const int n = static_cast<int>(std::min<long long>(-mPending, mBlockSize));
      std::fill(interleaved.begin(), interleaved.end(), Sample(0));
      Emit(interleaved.data(), n);
      mPending += n;
    }
    const int skipped = static_cast<int>(std::min<long long>(mPending, frames));
    mPending -= skipped;
    const int n = frames - skipped;
    if (n == 0)
      return;
    for (int c = 0; c < mChannels; ++c)
      for (int i = 0; i < n; ++i)
        interleaved[static_cast<size_t>(i) * static_cast<size_t>(mChannels) + static_cast<size_t>(c)] =
          outputs[c][skipped + i];
    Emit(interleaved.data(), n);
  }

private:
  template <typename Sample>
  void Emit(const Sample* interleaved, int frames)
  {
    const long long n = std::min<long long>(frames, mLimit - mWritten);
    if (n <= 0)
      return;
    for (long long i = 0; i < n * mChannels; ++i)
      mPeak = std::max(mPeak, std::abs(static_cast<double>(interleaved[i])));
    if constexpr (std::is_same_v<Sample, double>)
      mFile.WriteDouble(interleaved, n);
    else
      mFile.WriteFloat(interleaved, n);
    mWritten += n;
  }

  template <typename Sample>
  std::vector<Sample>& Interleaved()
  {
    if constexpr (std::is_same_v<Sample, double>)
      return mDoubles;
    else
      return mFloats;
  }

  AudioFile& mFile;
  int mChannels;
  int mBlockSize;
  long long mAlignedFor = 0;
  long long mPending = 0; // frames still to drop; below zero, frames of silence still to add
  long long mWritten = 0;
  long long mLimit = std::numeric_limits<long long>::max();
  double mPeak = 0.0;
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

// One instance connected and set up as a host does it, with the settings in place before the
// initialisation, which reads the host's rate and resets: they hold from the first sample. Each
// block gets the automation meant for it first.
class HostedPlugin
{
public:
  HostedPlugin(const RenderSettings& settings, int sampleRate, int channels)
    : mSettings(settings)
    , mEvents(ScheduleAutomation(settings.automation, sampleRate, settings.blockSize))
    , mHost(sampleRate)
    , mPlugin(PreparedInstance(settings))
  {
    mPlugin->ConnectHost(&mHost, nullptr);
    mPlugin->SetChannelLayout(channels, channels);
    mPlugin->SetBlockSize(settings.blockSize);
    mPlugin->EffectInit();
  }

  // The host's render callback for single-precision outputs. The exact doubles have no host
  // callback; they come from the same buffer processing the callback ends in, before its
  // rounding to single precision.
  template <typename Sample>
  void Process(const float* const* inputs, Sample* const* outputs, int frames)
  {
    const std::vector<AutomationEvent>& events = mEvents;
    for (; mNextEvent < events.size() && events[mNextEvent].block == mBlocks; ++mNextEvent)
      Deliver(*mPlugin, events[mNextEvent].index, events[mNextEvent].value);
    if constexpr (std::is_same_v<Sample, double>)
      mPlugin->ProcessBuffers(inputs, outputs, frames);
    else
      mPlugin->RenderAudio(inputs, outputs, frames);
    ++mBlocks;
  }

  int ReportedLatency() const { return mHost.ReportedLatency(); }
  long long Blocks() const { return mBlocks; }
  // Automation for blocks not reached.
  long long UnappliedChanges() const { return static_cast<long long>(mEvents.size() - mNextEvent); }

private:
  const RenderSettings& mSettings;
  const std::vector<AutomationEvent> mEvents; // placed for this file's rate
  CliHost mHost;
  std::unique_ptr<Corvale> mPlugin;
  size_t mNextEvent = 0;
  long long mBlocks = 0;
};

} // namespace

std::unique_ptr<Corvale> PreparedInstance(const RenderSettings& settings)
{
  auto plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
  ApplySettings(*plugin, settings);
  return plugin;
}

double ProbeSeconds(const std::string& path)
{
  if (IsStandardStream(path))
    return 0.0; // read once only, by the render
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
    throw CliError(ShownOutput(output) + ": is the input file; the input is never overwritten, choose another output");

  StagedFile staged(output);
  SF_INFO outInfo = in.Info();
  outInfo.format = OutputFormat(output, in.Info().format, in.SampleRate(), in.Channels(), settings.float64);
  if (staged.Direct())
    outInfo.format = StreamFormat(outInfo.format);
  AudioFile out = AudioFile::OpenWrite(staged.Fd(), ShownOutput(output), outInfo);
  RenderResult result;
  result.lostMetadata = out.CopyMetadataFrom(in);
  if (!IsFloatSubtype(outInfo.format))
    out.EnableClipping();

  const int channels = in.Channels();
  const int blockSize = settings.blockSize;
  HostedPlugin plugin(settings, in.SampleRate(), channels);

  std::vector<float> interleaved(static_cast<size_t>(blockSize) * static_cast<size_t>(channels));
  std::vector<float> inBuffers[2];
  std::vector<float> floatOutBuffers[2];
  std::vector<double> doubleOutBuffers[2];
  const float* inputs[2] = {};
  float* floatOutputs[2] = {};
  double* doubleOutputs[2] = {};
  for (int c = 0; c < channels; ++c)
  {
    inBuffers[c].resize(static_cast<size_t>(blockSize));
    inputs[c] = inBuffers[c].data();
    if (settings.float64)
    {
      doubleOutBuffers[c].resize(static_cast<size_t>(blockSize));
      doubleOutputs[c] = doubleOutBuffers[c].data();
    }
    else
    {
      floatOutBuffers[c].resize(static_cast<size_t>(blockSize));
      floatOutputs[c] = floatOutBuffers[c].data();
    }
  }
  OutputWriter writer(out, channels, blockSize);
  ProgressFeed feed(progress, in.SampleRate());

  auto processBlock = [&](int frames) {
    if (settings.float64)
      plugin.Process(inputs, doubleOutputs, frames);
    else
      plugin.Process(inputs, floatOutputs, frames);
  };
  auto writeBlock = [&](int frames) {
    if (settings.float64)
      writer.Write(doubleOutputs, frames);
    else
      writer.Write(floatOutputs, frames);
  };

  // The latency is read after every block: automation may switch oversampling or the low-pass
  // in or out anywhere in the file, and the output stays in line across each change.
  auto alignAndWrite = [&](int frames) {
    if (settings.compensateLatency)
      writer.AlignFor(plugin.ReportedLatency());
    writeBlock(frames);
  };
  for (;;)
  {
    StopIfInterrupted();
    const int frames = static_cast<int>(in.ReadFloat(interleaved.data(), blockSize));
    if (frames == 0)
      break;
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
        inBuffers[c][static_cast<size_t>(i)] = interleaved[static_cast<size_t>(i * channels + c)];
    processBlock(frames);
    alignAndWrite(frames);
    result.frames += frames;
    feed.Add(frames);
  }

  // The frames still inside the plug-in come out on silence, until the output has the input's
  // length.
  for (int c = 0; c < channels; ++c)
    std::fill(inBuffers[c].begin(), inBuffers[c].end(), 0.0f);
  writer.Limit(result.frames);
  while (writer.Written() < result.frames)
  {
    StopIfInterrupted();
    const long long wanted = result.frames - writer.Written() + writer.PendingSkip();
    const int frames = static_cast<int>(std::min<long long>(wanted, blockSize));
    processBlock(frames);
    alignAndWrite(frames);
  }

  out.Close();
  staged.Commit();
  result.format = outInfo.format;
  result.sampleRate = outInfo.samplerate;
  result.peak = writer.Peak();
  result.latency = plugin.ReportedLatency();
  result.blocks = plugin.Blocks();
  result.missingFrames = in.MissingFrames();
  result.unappliedChanges = plugin.UnappliedChanges();
  result.clippedSamples = out.ClippedSamples();
  result.unclippedPeak = out.UnclippedPeak();
  return result;
}

std::string Decibels(double linear)
{
  if (!(linear > 0.0))
    return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(linear));
  return text;
}

std::string DescribeRender(const std::string& output, const RenderResult& result, bool compensated)
{
  char length[64];
  std::snprintf(length, sizeof length, "%.3f s (%lld frames at %d Hz)",
                result.sampleRate > 0 ? static_cast<double>(result.frames) / result.sampleRate : 0.0, result.frames,
                result.sampleRate);
  const std::string latency = result.latency == 0 ? "no latency"
                              : "latency " + std::to_string(result.latency) + " frames " +
                                  (compensated ? "compensated" : "not compensated");
  return "wrote " + ShownOutput(output) + ": " + length + ", " + DescribeFormat(result.format) + ", peak " +
         Decibels(result.peak) + " dBFS, " + latency;
}

RenderedSignal RenderSignal(const std::vector<float>& input, int sampleRate, const RenderSettings& settings)
{
  HostedPlugin plugin(settings, sampleRate, 1);
  const size_t blockSize = static_cast<size_t>(settings.blockSize);
  RenderedSignal rendered;
  rendered.samples.resize(input.size());
  std::vector<float> floats(settings.float64 ? 0 : blockSize);
  for (size_t done = 0; done < input.size(); done += blockSize)
  {
    const int frames = static_cast<int>(std::min(blockSize, input.size() - done));
    const float* inputs[1] = {input.data() + done};
    if (settings.float64)
    {
      double* outputs[1] = {rendered.samples.data() + done};
      plugin.Process(inputs, outputs, frames);
    }
    else
    {
      float* outputs[1] = {floats.data()};
      plugin.Process(inputs, outputs, frames);
      std::copy(floats.begin(), floats.begin() + frames, rendered.samples.begin() + static_cast<long>(done));
    }
    if (done == 0)
      rendered.latency = plugin.ReportedLatency();
  }
  return rendered;
}

} // namespace cli

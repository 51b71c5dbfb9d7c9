#include "IPlugDPF.h"

#include "StateHex.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace iplug {

namespace {

constexpr uint32_t kStateChunk = 0;
constexpr uint32_t kStateEditor = 1;

// LV2 hosts may name only their nominal block length, and DPF reports that one, while blocks
// up to the maximum may follow: the buffers hold at least this many frames, and a longer
// block is processed in pieces.
constexpr uint32_t kMinBufferFrames = 4096;

int BufferFrames(uint32_t hostFrames)
{
  return static_cast<int>(std::max(hostFrames, kMinBufferFrames));
}

} // namespace

IPlugDPF::IPlugDPF(const DPFInstanceInfo& info, const Config& config)
  : DISTRHO::Plugin(static_cast<uint32_t>(config.nParams + 1), static_cast<uint32_t>(config.nPresets), kStateCount)
  , IPlugAPIBase(config)
  , IPlugProcessor(config)
  , mInfo(info)
{
  SetChannelLayout(DISTRHO_PLUGIN_NUM_INPUTS, DISTRHO_PLUGIN_NUM_OUTPUTS);
  SetSampleRate(getSampleRate());
  SetBlockSize(BufferFrames(getBufferSize()));
}

void IPlugDPF::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  setLatency(static_cast<uint32_t>(latency));
}

// ---- Description

uint32_t IPlugDPF::getVersion() const
{
  const VersionParts v = SplitVersion(GetPluginVersion());
  return d_version(static_cast<uint8_t>(v.major), static_cast<uint8_t>(v.minor), static_cast<uint8_t>(v.patch));
}

void IPlugDPF::initAudioPort(bool input, uint32_t index, DISTRHO::AudioPort& port)
{
  port.groupId = NInChannels() == 1 ? DISTRHO::kPortGroupMono : DISTRHO::kPortGroupStereo;
  Plugin::initAudioPort(input, index, port);
}

void IPlugDPF::initParameter(uint32_t index, DISTRHO::Parameter& parameter)
{
  if (index == BypassIndex())
  {
    parameter.initDesignation(DISTRHO::kParameterDesignationBypass);
    // Hosts that ask for its text (CLAP, VST3) read words as for the plug-in's own switches;
    // LV2 describes it as its enabled port, without them. DPF owns the array.
    auto* words = new DISTRHO::ParameterEnumerationValue[2];
    words[0].value = 0.0f;
    words[0].label = "Off";
    words[1].value = 1.0f;
    words[1].label = "On";
    parameter.enumValues.count = 2;
    parameter.enumValues.restrictedMode = false;
    parameter.enumValues.values = words;
    return;
  }
  const IParam& param = *GetParam(static_cast<int>(index));
  parameter.name = param.GetName().c_str();
  parameter.shortName = param.GetName().c_str();
  parameter.symbol = mInfo.paramSymbols[index];
  parameter.unit = param.GetLabel().c_str();
  parameter.ranges = DISTRHO::ParameterRanges(static_cast<float>(param.GetDefault()), static_cast<float>(param.GetMin()),
                                              static_cast<float>(param.GetMax()));
  parameter.hints = DISTRHO::kParameterIsAutomatable;
  if (param.Type() != IParam::kTypeInt)
    return;

  parameter.hints |= DISTRHO::kParameterIsInteger;
  const HostValueWords words = GetHostValueWords(static_cast<int>(index));
  // A switch stays a toggle in hosts; its two words label the positions.
  if (words.forSwitch)
    parameter.hints |= DISTRHO::kParameterIsBoolean;
  if (words.words.empty())
    return;
  // DPF owns the array from here on and deletes it with the parameter.
  auto* values = new DISTRHO::ParameterEnumerationValue[words.words.size()];
  for (size_t i = 0; i < words.words.size(); ++i)
  {
    values[i].value = static_cast<float>(words.words[i].value);
    values[i].label = words.words[i].text.c_str();
  }
  parameter.enumValues.count = static_cast<uint8_t>(words.words.size());
  parameter.enumValues.restrictedMode = !words.forSwitch;
  parameter.enumValues.values = values;
}

void IPlugDPF::initProgramName(uint32_t index, DISTRHO::String& programName)
{
  programName = GetPresetName(static_cast<int>(index));
}

void IPlugDPF::initState(uint32_t index, DISTRHO::State& state)
{
  if (index == kStateChunk)
  {
    state.key = corvale::kChunkStateKey;
    state.label = "Settings";
    state.defaultValue = corvale::BytesToHex(SavedChunk()).c_str();
  }
  else if (index == kStateEditor)
  {
    // Written by the editor; the chunk carries it back to hosts, so nothing reads it alone.
    state.key = corvale::kEditorStateKey;
    state.label = "Editor size";
    state.hints = DISTRHO::kStateIsOnlyForDSP;
  }
}

// ---- Values

float IPlugDPF::getParameterValue(uint32_t index) const
{
  if (index == BypassIndex())
    return mBypassed.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
  const IParam* param = GetParam(static_cast<int>(index));
  return param ? static_cast<float>(param->Value()) : 0.0f;
}

void IPlugDPF::setParameterValue(uint32_t index, float value)
{
  // A value that is not a number is no setting, for the host's bypass as for the rest: read
  // as a switch position it would take the plug-in out of bypass.
  if (value != value)
    return;
  if (index == BypassIndex())
  {
    mBypassed.store(value > 0.5f, std::memory_order_relaxed);
    return;
  }
  IParam* param = GetParam(static_cast<int>(index));
  if (!param)
    return;
  // Hosts hold values as floats and hand back what they were shown, e.g. after a restore:
  // an echo of the current value must not replace the double it stands for.
  if (value == static_cast<float>(param->Value()))
    return;
  // The plain value, not a normalised route, which could move a continuous value by an ulp:
  // the renderer delivers values the same way, so the same settings give the same bits.
  param->Set(static_cast<double>(value));
  OnParamChange(static_cast<int>(index), kHost);
  // While the plug-in is inactive (a CLAP host flushing values before activation) no block
  // will report the delay the new settings cause, so it is reported now. While it is active,
  // this call may come from a thread other than the audio thread (a VST3 controller, the
  // standalone's window) while DPF's wrapper reads the latency there: the next block, run for
  // the call that delivered the change when it carries no frames, reports it from the settings
  // it runs on.
  if (!mActive.load(std::memory_order_acquire))
  {
    const int latency = CurrentLatency();
    if (latency != GetLatency())
      SetLatency(latency);
  }
}

void IPlugDPF::loadProgram(uint32_t index)
{
  RestorePreset(static_cast<int>(index));
}

std::vector<uint8_t> IPlugDPF::SavedChunk() const
{
  IByteChunk chunk;
  SerializeState(chunk);
  return chunk.Bytes();
}

DISTRHO::String IPlugDPF::getState(const char* key) const
{
  if (std::strcmp(key, corvale::kChunkStateKey) == 0)
    return DISTRHO::String(corvale::BytesToHex(SavedChunk()).c_str());
  return DISTRHO::String();
}

void IPlugDPF::setState(const char* key, const char* value)
{
  if (std::strcmp(key, corvale::kChunkStateKey) == 0)
  {
    const std::vector<uint8_t> bytes = corvale::HexToBytes(value);
    UnserializeState(IByteChunk(bytes.data(), bytes.size()), 0);
  }
  else if (std::strcmp(key, corvale::kEditorStateKey) == 0)
  {
    // The editor lives on the user-interface side with a delegate of its own; its size
    // reaches this instance as it would from a closed editor: remembered, and saved at the
    // head of the next chunk.
    if (const std::optional<EditorSize> size = corvale::ParseEditorSize(value))
      ApplyEditorSize(*size);
  }
}

// ---- Processing

void IPlugDPF::activate()
{
  OnActivate(true);
  SetSampleRate(getSampleRate());
  SetBlockSize(BufferFrames(getBufferSize()));
  SetLatency(CurrentLatency());
  mBypassDelay.Clear();
  mResetPending = true;
  mActive.store(true, std::memory_order_release);
}

void IPlugDPF::deactivate()
{
  mActive.store(false, std::memory_order_release);
  OnActivate(false);
}

void IPlugDPF::run(const float** inputs, float** outputs, uint32_t frames)
{
  if (mResetPending)
  {
    mResetPending = false;
    OnReset();
  }
  // The delay of the settings this block runs on, before the bypass line reads it: a change
  // that came from another thread while active has waited for this.
  if (CurrentLatency() != GetLatency())
    SetLatency(CurrentLatency());
  const int nFrames = static_cast<int>(frames);
  if (mBypassed.load(std::memory_order_relaxed))
  {
    mBypassDelay.Process(inputs, outputs, nFrames, NInChannels(), NOutChannels(), GetLatency(), true);
    return;
  }
  // Feed the bypass delay first: the plug-in may write in place over its input.
  mBypassDelay.Process(inputs, outputs, nFrames, NInChannels(), NOutChannels(), GetLatency(), false);
  ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugDPF::bufferSizeChanged(uint32_t newBufferSize)
{
  // DPF calls this only while the plug-in is inactive (it deactivates around a change).
  SetBlockSize(BufferFrames(newBufferSize));
}

void IPlugDPF::sampleRateChanged(double newSampleRate)
{
  SetSampleRate(newSampleRate);
  mResetPending = true;
}

} // namespace iplug

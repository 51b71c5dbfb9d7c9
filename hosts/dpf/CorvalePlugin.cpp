// The DPF side of Corvale in LV2, VST3, CLAP and the JACK standalone: one Corvale instance,
// driven only through the host binding, so every Linux host takes the same path as the other
// hosts and `corvale render`. Compiled once per plug-in; DistrhoPluginInfo.h says which.

#include "DistrhoPlugin.hpp"

#include "DpfParameters.h"
#include "HostWords.h"
#include "StateHex.h"
#include "plugin/Corvale.h"
#include "plugin/Presets.h"

#include <memory>

START_NAMESPACE_DISTRHO

namespace {

constexpr int64_t FourCharID(const char (&code)[5])
{
  return d_cconst(static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
                  static_cast<uint8_t>(code[3]));
}

constexpr uint32_t kStateChunk = 0;
constexpr uint32_t kStateEditor = 1;
constexpr uint32_t kStateCount = 2;

} // namespace

class CorvalePlugin final : public Plugin, private AAX_IController
{
public:
  CorvalePlugin()
    : Plugin(corvale::kDpfParamCount, corvale::kNumPresets, kStateCount)
    , mPlug(std::make_unique<Corvale>(iplug::InstanceInfo{}))
  {
    mPlug->ConnectHost(this, nullptr);
    mPlug->SetChannelLayout(DISTRHO_PLUGIN_NUM_INPUTS, DISTRHO_PLUGIN_NUM_OUTPUTS);
    if (getBufferSize() > 0)
      mPlug->SetBlockSize(static_cast<int>(getBufferSize()));
    mPlug->EffectInit();
    mPlug->GetMasterBypassParameter(&mBypassID);
    // The first change mark of an identifier allocates; make it here rather than on the
    // audio thread, where LV2 delivers the bypass port.
    mPlug->UpdateParameterNormalizedValue(mBypassID, 0.0);
  }

protected:
  const char* getLabel() const override { return CORVALE_DPF_LABEL; }
  const char* getDescription() const override
  {
    return "Console microphone/line preamplifier: stepped gain into a saturating amplifier, "
           "polarity, high-pass and low-pass filters and output trim.";
  }
  const char* getMaker() const override { return CORVALE_DPF_MAKER; }
  const char* getLicense() const override { return "Proprietary"; }
  uint32_t getVersion() const override
  {
    const int32_t v = mPlug->GetPluginVersion();
    return d_version(static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                     static_cast<uint8_t>(v & 0xFF));
  }
  int64_t getUniqueId() const override { return FourCharID(CORVALE_DPF_UNIQUE_ID); }

  void initAudioPort(bool input, uint32_t index, AudioPort& port) override
  {
#if DISTRHO_PLUGIN_NUM_INPUTS == 1
    port.groupId = kPortGroupMono;
#else
    port.groupId = kPortGroupStereo;
#endif
    Plugin::initAudioPort(input, index, port);
  }

  void initParameter(uint32_t index, Parameter& parameter) override
  {
    if (index == static_cast<uint32_t>(corvale::kHostBypassIndex))
    {
      parameter.initDesignation(kParameterDesignationBypass);
      return;
    }
    const iplug::IParam& param = *mPlug->GetParam(static_cast<int>(index));
    parameter.name = param.GetName().c_str();
    parameter.shortName = param.GetName().c_str();
    parameter.symbol = corvale::ParamSymbols()[index];
    parameter.unit = param.GetLabel().c_str();
    parameter.ranges = ParameterRanges(static_cast<float>(param.GetDefault()), static_cast<float>(param.GetMin()),
                                       static_cast<float>(param.GetMax()));
    parameter.hints = kParameterIsAutomatable;
    if (param.Type() != iplug::IParam::kTypeInt)
      return;

    parameter.hints |= kParameterIsInteger;
    const corvale::HostWords words = corvale::HostWordsFor(static_cast<int>(index));
    // A switch stays a toggle in hosts; its two words label the positions.
    if (words.forSwitch)
      parameter.hints |= kParameterIsBoolean;
    if (words.words.empty())
      return;
    ParameterEnumerationValue* values = new ParameterEnumerationValue[words.words.size()];
    for (size_t i = 0; i < words.words.size(); ++i)
    {
      values[i].value = static_cast<float>(words.words[i].value);
      values[i].label = words.words[i].text.c_str();
    }
    parameter.enumValues.count = static_cast<uint8_t>(words.words.size());
    parameter.enumValues.restrictedMode = !words.forSwitch;
    parameter.enumValues.values = values;
  }

  void initProgramName(uint32_t index, String& programName) override
  {
    programName = corvale::kPresets[index].name;
  }

  void initState(uint32_t index, State& state) override
  {
    if (index == kStateChunk)
    {
      state.key = corvale::kChunkStateKey;
      state.label = "Settings";
      state.defaultValue = SavedChunkHex().c_str();
    }
    else if (index == kStateEditor)
    {
      // Written by the editor; the chunk carries it back to hosts, so nothing reads it alone.
      state.key = corvale::kEditorStateKey;
      state.label = "Editor size";
      state.hints = kStateIsOnlyForDSP;
    }
  }

  float getParameterValue(uint32_t index) const override
  {
    if (index == static_cast<uint32_t>(corvale::kHostBypassIndex))
      return MasterBypassed() ? 1.0f : 0.0f;
    return static_cast<float>(mPlug->GetParam(static_cast<int>(index))->Value());
  }

  // May run on the audio thread (LV2 control ports): no allocation, lock or system call.
  void setParameterValue(uint32_t index, float value) override
  {
    if (index == static_cast<uint32_t>(corvale::kHostBypassIndex))
    {
      mPlug->UpdateParameterNormalizedValue(mBypassID, value > 0.5f ? 1.0 : 0.0);
      return;
    }
    iplug::IParam& param = *mPlug->GetParam(static_cast<int>(index));
    // Hosts hold values as floats and hand back what they were shown, e.g. after a restore:
    // an echo of the current value must not replace the double it stands for.
    if (value == static_cast<float>(param.Value()))
      return;
    // The plain value, not the normalised route, which could move a continuous value by an
    // ulp: the same delivery as the renderer's, so the same settings give the same bits.
    param.Set(static_cast<double>(value));
    mPlug->OnParamChange(static_cast<int>(index), iplug::kHost);
  }

  void loadProgram(uint32_t index) override
  {
    const corvale::Preset& preset = corvale::kPresets[index];
    for (int i = 0; i < corvale::kNumParams; ++i)
    {
      mPlug->GetParam(i)->Set(preset.values[i]);
      mPlug->OnParamChange(i, iplug::kPresetRecall);
    }
  }

  String getState(const char* key) const override
  {
    if (std::strcmp(key, corvale::kChunkStateKey) == 0)
      return String(SavedChunkHex().c_str());
    return String();
  }

  void setState(const char* key, const char* value) override
  {
    if (std::strcmp(key, corvale::kChunkStateKey) == 0)
      RestoreChunk(corvale::HexToBytes(value));
    else if (std::strcmp(key, corvale::kEditorStateKey) == 0)
      RememberEditorSize(value);
  }

  void activate() override
  {
    mPlug->SetSampleRate(getSampleRate());
    mPlug->SetBlockSize(static_cast<int>(getBufferSize()));
    mPlug->SetLatency(mPlug->CurrentLatency());
    mResetPending = true;
  }

  void run(const float** inputs, float** outputs, uint32_t frames) override
  {
    // LV2 hosts deliver the controls at the start of the first block, after activation: the
    // reset that makes settings hold from the first sample waits until they are in.
    if (mResetPending)
    {
      mResetPending = false;
      mPlug->OnReset();
      if (mPlug->CurrentLatency() != mPlug->GetLatency())
        mPlug->SetLatency(mPlug->CurrentLatency());
    }
    mPlug->RenderAudio(inputs, outputs, static_cast<int>(frames));
  }

  void bufferSizeChanged(uint32_t newBufferSize) override { mPlug->SetBlockSize(static_cast<int>(newBufferSize)); }

  void sampleRateChanged(double newSampleRate) override
  {
    mPlug->SetSampleRate(newSampleRate);
    mResetPending = true;
  }

private:
  // What the binding asks of its host.
  AAX_Result GetSampleRate(float* sampleRate) const override
  {
    *sampleRate = static_cast<float>(getSampleRate());
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t samples) override
  {
    setLatency(static_cast<uint32_t>(samples));
    return AAX_SUCCESS;
  }

  bool MasterBypassed() const
  {
    const AAX_IParameter* bypass = mPlug->HostParameters().GetParameter(mBypassID);
    return bypass && bypass->GetNormalizedValue() > 0.5;
  }

  std::string SavedChunkHex() const
  {
    AAX_CChunkRecord record;
    mPlug->GetChunk(mPlug->GetUniqueID(), record);
    return corvale::BytesToHex(record.DataBytes());
  }

  void RestoreChunk(const std::vector<uint8_t>& bytes)
  {
    AAX_CChunkRecord record(bytes.size());
    record.SetChunkID(mPlug->GetUniqueID());
    record.SetSize(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), record.Data());
    mPlug->SetChunk(mPlug->GetUniqueID(), record);
  }

  // The editor lives on the UI side with an instance of its own; its size reaches this one
  // as it would from a closed editor: remembered, and saved at the head of the next chunk.
  void RememberEditorSize(const char* text)
  {
    if (const std::optional<corvale::EditorSize> size = corvale::ParseEditorSize(text))
      mPlug->ApplyEditorSize(*size);
  }

  std::unique_ptr<Corvale> mPlug;
  std::string mBypassID;
  bool mResetPending = true;

  DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvalePlugin)
};

Plugin* createPlugin()
{
  return new CorvalePlugin();
}

END_NAMESPACE_DISTRHO

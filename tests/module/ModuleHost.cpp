/*
 * Lets the tests act as the module's host. InstanceHost answers an instance's questions with a
 * fixed layout and rate, records latency reports and automation calls, and passes set-value
 * requests on to the attached effect. HostContext turns a component's declared fields into one
 * context record and, on each render, points it at the caller's buffers before calling the
 * component's process callback. ModuleHost starts and registers the module in SetUp and checks
 * that it can unload before shutting it down and closing it in TearDown. Instantiate makes an
 * effect with factory 0, restores any chunk, initialises the effect and then builds its context.
 */
#include "ModuleHost.h"

#include "platform/aax/AAX_StemFormats.h"
#include "tests/support/RealtimeScope.h"

#include <algorithm>
#include <cstring>

namespace moduletest {

// ---- Instance host

AAX_Result InstanceHost::GetSampleRate(float* sampleRate) const
{
  *sampleRate = mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::SetSignalLatency(int32_t samples)
{
  // Reported from the processing call; the record is the test's, not the plug-in's work.
  const testsupport::RealtimeSuspended recording;
  latencyReports.push_back(samples);
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::GetInputStemFormat(int32_t* stemFormat) const
{
  *stemFormat = mStemFormat;
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::GetOutputStemFormat(int32_t* stemFormat) const
{
  *stemFormat = mStemFormat;
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::TouchParameter(const std::string& id)
{
  calls.push_back("touch " + id);
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::ReleaseParameter(const std::string& id)
{
  calls.push_back("release " + id);
  return AAX_SUCCESS;
}

AAX_Result InstanceHost::PostSetValueRequest(const std::string& id, double normalizedValue)
{
  calls.push_back("set " + id);
  // With no effect attached, the request is accepted and dropped. Instantiate attaches the effect
  // before Initialize, so requests made during initialisation already reach it.
  return mEffect ? mEffect->UpdateParameterNormalizedValue(id, normalizedValue) : AAX_SUCCESS;
}

// ---- Context

HostContext::HostContext(const RecordingComponent& component, AAX_IEffectParameters& effect, int channels)
  : mCallback(component.callback)
  , mInputs(static_cast<size_t>(channels))
  , mOutputs(static_cast<size_t>(channels))
{
  // The record is filled as an array of pointer slots, and a field's index is its slot number.
  // Index 3, for example, sets the fourth pointer.
  void** slots = reinterpret_cast<void**>(&mRecord);
  for (const RecordedField& field : component.fields)
  {
    if (field.index < 0 || field.index >= kAAX_NumFields)
    {
      ADD_FAILURE() << "field index " << field.index << " has no place in the context record";
      continue;
    }
    void*& slot = slots[field.index];
    if (field.kind == "audio in")
      slot = mInputs.data();
    else if (field.kind == "audio out")
      slot = mOutputs.data();
    else if (field.kind == "buffer length")
      slot = &mNumSamples;
    else if (field.kind == "clock")
      slot = &mClock;
    else if (field.kind == "midi node")
      slot = &mTransport;
    else if (field.kind == "data in port")
      slot = &mStateNum;
    else if (field.kind == "private data")
    {
      // The size is rounded up to whole 64-bit words: 20 bytes gives (20+7)/8 = 3 words. The words
      // are pre-filled with all-ones bits, so bytes that ResetFieldData leaves alone keep that
      // pattern instead of reading as zero.
      mPrivateBlocks.emplace_back((static_cast<size_t>(field.size) + 7) / 8, ~uint64_t{0});
      slot = mPrivateBlocks.back().data();
      EXPECT_EQ(effect.ResetFieldData(field.index, slot, static_cast<uint32_t>(field.size)), AAX_SUCCESS);
    }
    else
      ADD_FAILURE() << "the host has no storage for a field of kind " << field.kind;
  }
}

void HostContext::Render(const float* const* inputs, float* const* outputs, int nFrames, int64_t stateNum)
{
  // mInputs was sized to the channel count at construction, so the caller must pass at least that
  // many input and output pointers. The const_cast is needed because the record's slots hold
  // non-const pointers.
  for (size_t c = 0; c < mInputs.size(); ++c)
  {
    mInputs[c] = const_cast<float*>(inputs[c]);
    mOutputs[c] = outputs[c];
  }
  mNumSamples = nFrames;
  mStateNum = stateNum;
  AAX_SIPlugRenderInfo* batch[] = {&mRecord};
  const testsupport::RealtimeScope realtime;
  // The callback takes a begin/end pair over a batch of records; here the batch holds this single
  // record.
  mCallback(batch, batch + 1);
  // The clock advances after the call, so each block sees the frames rendered before it. Blocks of
  // 64 and 64 see clock values 0 and 64.
  mClock += nFrames;
}

// ---- Hosted instance

std::vector<std::vector<float>> HostedInstance::Render(const std::vector<std::vector<float>>& input,
                                                       const std::vector<int>& blocks)
{
  const size_t frames = input.front().size();
  std::vector<std::vector<float>> output(input.size(), std::vector<float>(frames));
  size_t start = 0;
  for (size_t b = 0; start < frames; ++b)
  {
    // Once b passes the end of the list, the last length repeats, and every block is clamped to
    // what remains. With 100 frames and blocks {64}, the lengths are 64 and then 36. The list must
    // be non-empty with positive entries, and the input must have at least one channel.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[std::min(b, blocks.size() - 1)]),
                                                    frames - start));
    std::vector<const float*> ins;
    std::vector<float*> outs;
    for (size_t c = 0; c < input.size(); ++c)
    {
      ins.push_back(input[c].data() + start);
      outs.push_back(output[c].data() + start);
    }
    int32_t changes = 0;
    // The change count is read again before every block and becomes that block's state number.
    effect->GetNumberOfChanges(&changes);
    context->Render(ins.data(), outs.data(), n, changes);
    start += static_cast<size_t>(n);
  }
  return output;
}

double HostedInstance::Normalized(const std::string& id) const
{
  // If the call fails, the value -1 comes back unchanged.
  double value = -1.0;
  EXPECT_EQ(effect->GetParameterNormalizedValue(id, &value), AAX_SUCCESS) << id;
  return value;
}

std::string HostedInstance::Text(const std::string& id) const
{
  std::string text;
  EXPECT_EQ(effect->GetParameterValueString(id, &text), AAX_SUCCESS) << id;
  return text;
}

std::vector<unsigned char> HostedInstance::Chunk() const
{
  // Only the chunk ID at index 0 is read and saved.
  int32_t chunkID = 0;
  EXPECT_EQ(effect->GetChunkIDFromIndex(0, &chunkID), AAX_SUCCESS);
  uint32_t size = 0;
  EXPECT_EQ(effect->GetChunkSize(chunkID, &size), AAX_SUCCESS);
  AAX_CChunkRecord record(size);
  EXPECT_EQ(effect->GetChunk(chunkID, &record), AAX_SUCCESS);
  return record.DataBytes();
}

// ---- Module host

void ModuleHost::SetUp()
{
  module = std::make_unique<AAXModule>(ModulePath());
  ASSERT_TRUE(module->IsOpen());
  // Startup must succeed before RegisterPlugin records the description into acfHost.
  ASSERT_EQ(module->Startup(&acfHost), AAX_SUCCESS);
  AAX_IPluginDefinition* definition = nullptr;
  ASSERT_EQ(module->RegisterPlugin(&acfHost, &definition), AAX_SUCCESS);
  // Component(layout) indexes this list, so layouts 0 and 1 rely on there being exactly two
  // components.
  ASSERT_EQ(acfHost.Last()->effects.size(), 1u);
  ASSERT_EQ(Effect().components.size(), 2u);
}

void ModuleHost::TearDown()
{
  // If SetUp failed before the module opened, there is nothing to check or close.
  if (!module || !module->IsOpen())
    return;
  // CanUnloadNow is checked before Shutdown, so every instance and view must already be destroyed
  // when a test ends.
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 0) << "objects of the module are still alive";
  EXPECT_EQ(module->Shutdown(&acfHost), AAX_SUCCESS);
  EXPECT_EQ(module->Close(), 0);
}

AAX_CreateEffectParametersProc ModuleHost::Factory0() const
{
  // Factory0 scans the procs registered for the effect and returns null when no proc has this ID.
  for (const auto& proc : Effect().procs)
    if (proc.first == kAAX_ProcPtrID_Create_EffectParameters)
      return reinterpret_cast<AAX_CreateEffectParametersProc>(proc.second);
  return nullptr;
}

AAX_CreateEffectGUIProc ModuleHost::Factory1() const
{
  for (const auto& proc : Effect().procs)
    if (proc.first == kAAX_ProcPtrID_Create_EffectGUI)
      return reinterpret_cast<AAX_CreateEffectGUIProc>(proc.second);
  return nullptr;
}

HostedInstance ModuleHost::Instantiate(int layout, const std::vector<unsigned char>* chunk)
{
  HostedInstance instance;
  const RecordingComponent& component = Component(layout);
  // The input stem format gives the channel count, and InstanceHost reports the same format for
  // the output.
  const int32_t stemFormat = component.Property(AAX_eProperty_InputStemFormat);
  instance.channels = AAX_StemFormatChannelCount(stemFormat);
  instance.host = std::make_unique<InstanceHost>(stemFormat, kRate);
  instance.effect.reset(Factory0()());
  EXPECT_NE(instance.effect, nullptr);
  if (!instance.effect)
    return instance;
  instance.host->Attach(instance.effect.get());
  if (chunk)
  {
    int32_t chunkID = 0;
    instance.effect->GetChunkIDFromIndex(0, &chunkID);
    AAX_CChunkRecord record(chunk->size());
    record.SetChunkID(chunkID);
    record.SetSize(static_cast<int32_t>(chunk->size()));
    std::copy(chunk->begin(), chunk->end(), record.Data());
    EXPECT_EQ(instance.effect->SetChunk(chunkID, &record), AAX_SUCCESS);
  }
  EXPECT_EQ(instance.effect->Initialize(instance.host.get(), instance.host.get()), AAX_SUCCESS);
  // The context is built last, so that ResetFieldData for private fields reaches an already
  // initialised effect.
  instance.context = std::make_unique<HostContext>(component, *instance.effect, instance.channels);
  return instance;
}

} // namespace moduletest

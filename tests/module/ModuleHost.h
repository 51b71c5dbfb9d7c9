// A host of the module built on its exports alone: it loads the module, starts it, registers
// it into recording description objects, and then plays the host for instances made by
// factory 0 (controller, automation, context records built from the component's declared
// fields) and views made by factory 1 (a view container with a headless window).
#pragma once

#include "AAXModule.h"
#include "RecordingDescription.h"
#include "platform/aax/AAX_IEffectGUI.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_RenderContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moduletest {

// The controller and automation of one instance: the component's layout, the session rate,
// the latency reports, and the automation calls in order. Set-value requests are applied the
// way a host applies them, through the instance's update.
class InstanceHost final : public AAX_IInstanceController, public AAX_IAutomationDelegate
{
public:
  InstanceHost(int32_t stemFormat, float sampleRate) : mStemFormat(stemFormat), mSampleRate(sampleRate) {}
  void Attach(AAX_IEffectParameters* effect) { mEffect = effect; }

  AAX_Result GetSampleRate(float* sampleRate) const override;
  AAX_Result SetSignalLatency(int32_t samples) override;
  AAX_Result GetInputStemFormat(int32_t* stemFormat) const override;
  AAX_Result GetOutputStemFormat(int32_t* stemFormat) const override;
  AAX_Result TouchParameter(const std::string& id) override;
  AAX_Result ReleaseParameter(const std::string& id) override;
  AAX_Result PostSetValueRequest(const std::string& id, double normalizedValue) override;

  std::vector<int32_t> latencyReports;
  std::vector<std::string> calls;

private:
  int32_t mStemFormat;
  float mSampleRate;
  AAX_IEffectParameters* mEffect = nullptr;
};

// One context record as the host lays it out from a component's declared fields, with the
// storage behind every field. The instance fills its private data when the context is made.
class HostContext
{
public:
  HostContext(const RecordingComponent& component, AAX_IEffectParameters& effect, int channels);
  // One processing call with this context alone, at the host's state number.
  void Render(const float* const* inputs, float* const* outputs, int nFrames, int64_t stateNum);
  AAX_SIPlugRenderInfo* Record() { return &mRecord; }

private:
  AAX_CProcessProc mCallback;
  AAX_SIPlugRenderInfo mRecord{};
  std::vector<float*> mInputs;
  std::vector<float*> mOutputs;
  int32_t mNumSamples = 0;
  AAX_CTimestamp mClock = 0;
  int64_t mStateNum = 0;
  std::vector<std::vector<uint64_t>> mPrivateBlocks;
  int mTransport = 0; // stands for the host's transport node
};

// One instance in a host: made by factory 0, initialised for its component, with its context.
struct HostedInstance
{
  std::unique_ptr<InstanceHost> host;
  std::unique_ptr<AAX_IEffectParameters> effect;
  std::unique_ptr<HostContext> context;
  int channels = 0;

  // Renders planar `input` in blocks of the given lengths (the last repeats until the input
  // ends), naming the instance's current change count as the state number.
  std::vector<std::vector<float>> Render(const std::vector<std::vector<float>>& input, const std::vector<int>& blocks);
  double Normalized(const std::string& id) const;
  std::string Text(const std::string& id) const;
  std::vector<unsigned char> Chunk() const;
};

// The host's container of a view: a parent window of some dots per inch that records what the
// editor asks of it and keeps the editor's view to tick it and, without a native window, to
// send it events.
class RecordingViewContainer : public AAX_IViewContainer
{
public:
  explicit RecordingViewContainer(double dpi = 96.0) : dotsPerInch(dpi) {}
  double GetDotsPerInch() const override { return dotsPerInch; }
  void AttachView(AAX_INativeView* v) override
  {
    view = v;
    ++attachments;
  }
  AAX_Result HandleParameterMouseDown(const char* id, uint32_t modifiers) override
  {
    offers.emplace_back(id, modifiers);
    return takePresses ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
  }
  AAX_Result GetModifiers(uint32_t* modifiers) const override
  {
    *modifiers = 0;
    return AAX_SUCCESS;
  }
  AAX_Result SetViewSize(const AAX_Point& size) override
  {
    sizes.emplace_back(static_cast<int>(size.horz), static_cast<int>(size.vert));
    return AAX_SUCCESS;
  }

  // The parent window's; a host changes it when the window moves to another screen.
  double dotsPerInch;
  AAX_INativeView* view = nullptr;
  int attachments = 0;
  bool takePresses = false;
  std::vector<std::pair<std::string, uint32_t>> offers;
  std::vector<std::pair<int, int>> sizes;
};

// The module loaded, started and registered; what the tests of instances and views share.
class ModuleHost : public ::testing::Test
{
protected:
  static constexpr float kRate = 48000.0f;

  void SetUp() override;
  void TearDown() override;

  const RecordingEffect& Effect() const { return *acfHost.Last()->effects.front().second; }
  const RecordingComponent& Component(int layout) const { return *Effect().components.at(static_cast<size_t>(layout)); }
  AAX_CreateEffectParametersProc Factory0() const;
  AAX_CreateEffectGUIProc Factory1() const;

  // A new instance of layout 0 (mono) or 1 (stereo), initialised; the chunk, when given, is
  // restored before the initialisation, as a host reopening a session does.
  HostedInstance Instantiate(int layout, const std::vector<unsigned char>* chunk = nullptr);

  std::unique_ptr<AAXModule> module;
  RecordingACFHost acfHost;
};

} // namespace moduletest

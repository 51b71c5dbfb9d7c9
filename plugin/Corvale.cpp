#include "Corvale.h"

#include "FilterPots.h"
#include "HostWords.h"
#include "Presets.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

using corvale::kHpfPots;
using corvale::kLpfPots;

constexpr int32_t kOversampleDelay = 64; // interpolating and decimating half-bands in series
constexpr int32_t kLowpassDelay = 17;    // the low-pass path's decimator and its feed

} // namespace

Corvale::Corvale(const iplug::InstanceInfo& info)
  : iplug::IPlugAPI(info, corvale::kConfig)
{
  corvale::DeclareParams(*this);
  for (const corvale::Preset& preset : corvale::kPresets)
    AddPreset(preset.name, preset.values);
}

void Corvale::OnParamChange(int paramIdx)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // Hosts deliver changes of one parameter from several threads at once (automation playback
  // and a control surface). Each derives the processing state from the value it read, so the
  // last store could carry the older value while the parameter holds the newer one. Deriving
  // again until the value read after the store is the one it came from leaves both agreeing
  // once the last change is in: a late stale store is always followed by its writer's re-read.
  // The fence keeps the processing store from waiting in this core's store buffer past the
  // re-read: otherwise another thread's newer store could land first and be overwritten.
  double value = param->Value();
  for (;;)
  {
    MapParam(paramIdx, value);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const double now = param->Value();
    if (std::memcmp(&now, &value, sizeof value) == 0)
      return;
    value = now;
  }
}

void Corvale::MapParam(int paramIdx, double value)
{
  // The framework keeps values in range, but a NaN passes its constrain rule (a damaged
  // restore can carry one), and turning a NaN into an integer is undefined: keep the state.
  if (!(std::fabs(value) < 2147483648.0))
    return;
  const int32_t position = static_cast<int32_t>(value);

  switch (paramIdx)
  {
    case corvale::kGain:
      // Integer factors on purpose: step 1 gives 1, step 9 gives 177, as the stepped
      // attenuator the gain switch models.
      if (position >= 0 && position <= 12)
        mGainFactor = static_cast<int32_t>(std::pow(10.0, 0.25 * position));
      break;
    case corvale::kOutput:
      mOutputGain = std::pow(10.0, value / 20.0);
      break;
    case corvale::kHpf:
      if (position >= 0 && position <= 4)
        mHpfPot = kHpfPots[position];
      break;
    case corvale::kLpf:
      if (position >= 0 && position <= 4)
        mLpfPot = kLpfPots[position];
      break;
    case corvale::kFilterBypass:
      if (position == 0 || position == 1)
        mFilterIn = position;
      break;
    case corvale::kPreampBypass:
      if (position == 0 || position == 1)
        mPreampIn = position;
      break;
    case corvale::kMicPre:
      mMicPre = position;
      break;
    case corvale::kPhase:
      mPhaseFlip = position;
      break;
    case corvale::kOversampling:
      if (position == 0)
        mOversampleFactor = 0;
      else if (position == 1)
        mOversampleFactor = 2;
      break;
    default:
      break;
  }
}

bool Corvale::MapDefaults()
{
  for (const corvale::EParams index : corvale::kDeclarationOrder)
    MapParam(index, corvale::kParams[index].defaultValue);
  return true;
}

ChainSettings Corvale::Settings() const
{
  ChainSettings settings;
  settings.gainFactor = mGainFactor;
  settings.outputGain = mOutputGain;
  settings.hpfPot = mHpfPot;
  settings.lpfPot = mLpfPot;
  settings.oversampleFactor = mOversampleFactor;
  settings.phaseFlip = mPhaseFlip;
  settings.preampIn = mPreampIn;
  settings.filterIn = mFilterIn;
  settings.micPre = mMicPre;
  return settings;
}

void Corvale::OnReset()
{
  mChain.Reset(Settings());
}

iplug::HostValueWords Corvale::GetHostValueWords(int paramIdx) const
{
  return corvale::HostWordsFor(paramIdx);
}

bool Corvale::SerializeState(iplug::IByteChunk& chunk) const
{
  SerializeEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int Corvale::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  const int pos = UnserializeEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

int Corvale::CurrentLatency() const
{
  return LatencyOf(Settings());
}

int Corvale::LatencyOf(const ChainSettings& settings)
{
  // Derived from the very values the chain ran on, never from members a host thread may be
  // rewriting one by one: a block that saw the low-pass switched in is reported with its delay.
  const int32_t lowpass = settings.lpfPot != kLpfPots[0] ? kLowpassDelay : 0;
  const int32_t oversample = settings.oversampleFactor > 0 ? kOversampleDelay : 0;
  return settings.filterIn * lowpass + oversample * settings.preampIn;
}

/*
 * Implements the parameter and preset side of IPluginBase. The constructor makes one IParam per
 * configured parameter. The serialize pair writes and reads their values as eight-byte doubles in
 * index order. A preset copies a stored row of values into the parameters. Both restoring paths
 * call OnParamChange with kPresetRecall only after that parameter's value is set, so the plug-in's
 * hook reads the new value.
 */
#include "IPluginBase.h"

#include <cmath>

namespace iplug {

IPluginBase::IPluginBase(const Config& config)
  : mConfig(config)
{
  SetEditorPanelSize(config.plugWidth, config.plugHeight);
  for (int i = 0; i < config.nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IParam* IPluginBase::GetParam(int paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= NParams())
    return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (const auto& param : mParams)
  {
    const double value = param->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos >= 0 && !std::isnan(value))
      mParams[static_cast<size_t>(i)]->Set(value);
  }
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i, kPresetRecall);
  return pos;
}

void IPluginBase::AddPreset(const char* name, const double* values)
{
  // values must point to at least NParams() doubles, because exactly that many are copied;
  // RestorePreset relies on each preset holding one value per parameter.
  mPresets.push_back({name, std::vector<double>(values, values + NParams())});
}

const char* IPluginBase::GetPresetName(int presetIdx) const
{
  return presetIdx >= 0 && presetIdx < NPresets() ? mPresets[static_cast<size_t>(presetIdx)].name.c_str() : "";
}

bool IPluginBase::RestorePreset(int presetIdx)
{
  if (presetIdx < 0 || presetIdx >= NPresets())
    return false;
  const Preset& preset = mPresets[static_cast<size_t>(presetIdx)];
  for (int i = 0; i < NParams(); ++i)
  {
    mParams[static_cast<size_t>(i)]->Set(preset.values[static_cast<size_t>(i)]);
    OnParamChange(i, kPresetRecall);
  }
  return true;
}

} // namespace iplug

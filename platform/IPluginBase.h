// What every plug-in has whatever the host: its identity from the configuration record, its
// parameter objects (created before the plug-in's constructor body declares them) and the
// saving and restoring of their values.
#pragma once

#include "IByteChunk.h"
#include "IGEditorDelegate.h"
#include "IParam.h"
#include "IPlugConfig.h"

#include <memory>
#include <string>
#include <vector>

namespace iplug {

// The words a host that can show them uses for a stepped parameter's values (LV2 scale points,
// VST3 and CLAP value texts).
struct HostValueWord
{
  double value;
  std::string text;
};

struct HostValueWords
{
  std::vector<HostValueWord> words;
  // True for a switch's two words: hosts keep showing it as a toggle, and LV2 describes the
  // words as labels of its two positions rather than as a list to choose from.
  bool forSwitch = false;
};

class IPluginBase : public IGEditorDelegate
{
public:
  explicit IPluginBase(const Config& config);
  virtual ~IPluginBase() = default;

  int NParams() const { return static_cast<int>(mParams.size()); }
  // nullptr for an index outside 0 .. NParams() - 1.
  IParam* GetParam(int paramIdx) const;

  // The plug-in's hook for a changed parameter value.
  virtual void OnParamChange(int /*paramIdx*/) {}
  // The framework's form, carrying where the change came from; it forwards to the hook.
  void OnParamChange(int paramIdx, EParamSource /*source*/, int /*sampleOffset*/ = -1)
  {
    OnParamChange(paramIdx);
  }

  // Appends every parameter's value, eight bytes each, in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads the values back from startPos, constraining each as a set would, and stops at the
  // first one whose bytes are not all there (that parameter and the later ones keep their
  // values). A stored NaN is not a value: the parameter keeps its own. Then every parameter
  // is announced with OnParamChange, whether or not anything was read. Returns the position
  // after the last value, or -1 if the data ran out.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // What a host shows for the values of a stepped parameter; no words by default (numbers).
  virtual HostValueWords GetHostValueWords(int /*paramIdx*/) const { return {}; }

  // The plug-in's whole state; a plug-in overrides these to put more than its parameters in.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  // Factory presets: a name and a value for every parameter, in index order, kept from
  // construction on (a plug-in adds them in its constructor).
  void AddPreset(const char* name, const double* values);
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  // Empty for an index that names no preset.
  const char* GetPresetName(int presetIdx) const;
  // Sets every parameter to the preset's value and announces each with OnParamChange, as a
  // restore does; false (and nothing changed) for an index that names no preset.
  bool RestorePreset(int presetIdx);

  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mConfig.pluginName; }
  const char* GetProductName() const { return mConfig.productName; }
  const char* GetMfrName() const { return mConfig.mfrName; }
  int32_t GetUniqueID() const { return mConfig.uniqueID; }
  int32_t GetMfrID() const { return mConfig.mfrID; }
  int32_t GetPluginVersion() const { return mConfig.vendorVersion; }

private:
  struct Preset
  {
    std::string name;
    std::vector<double> values;
  };

  Config mConfig;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::vector<Preset> mPresets;
};

} // namespace iplug

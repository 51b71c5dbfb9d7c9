// The factory presets as the command line meets them: `--preset NAME` and `corvale presets`.
// Their names and values have one home, plugin/Presets.
#pragma once

#include "ParamOptions.h"
#include "plugin/Presets.h"

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// The preset of that name, in any case; throws UsageError naming the presets otherwise.
const corvale::Preset& FindPresetOrThrow(const std::string& name);
// Every value of the preset, in parameter order, as the options would deliver them.
std::vector<ParamSetting> PresetSettings(const corvale::Preset& preset);
// The `presets` listing: each preset with its value for every parameter, in the options' words.
void PrintPresetsTable(std::ostream& out);

} // namespace cli

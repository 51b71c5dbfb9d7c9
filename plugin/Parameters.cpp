/*
 * Defines the parameter table and declares each parameter object from its row. DeclareParams walks
 * kDeclarationOrder and looks up each row by its index. DeclareParam then picks the framework's
 * initialiser according to the row's kind and adds any display texts.
 */
#include "Parameters.h"

namespace corvale {

using iplug::IParam;

// Rows must stay in enum order, because kParams is indexed directly by EParams values.
const ParamRow kParams[kNumParams] = {
  {kGain, "Gain", "gain", "gain", IParam::kTypeInt, 4, 0, 12, 1, "",
   {{0, "-20dB"}, {1, "-15dB"}, {2, "-10dB"}, {3, "-5dB"}, {4, "0dB"}, {5, "5dB"}, {6, "10dB"},
    {7, "15dB"}, {8, "20dB"}, {9, "25dB"}, {10, "30dB"}, {11, "35dB"}, {12, "40dB"}},
   ParamSwitch::kNone},
  // Continuous: the step only sets one decimal place for display; values are not rounded.
  {kOutput, "Output", "output", "output", IParam::kTypeDouble, 0.0, -24.0, 24.0, 0.1, "dB", {}, ParamSwitch::kNone},
  {kHpf, "Highpass Filter", "highpass_filter", "hpf", IParam::kTypeInt, 0, 0, 4, 1, "",
   {{0, "OFF"}, {1, "45Hz"}, {2, "70Hz"}, {3, "160Hz"}, {4, "360Hz"}}, ParamSwitch::kNone},
  {kLpf, "Lowpass Filter", "lowpass_filter", "lpf", IParam::kTypeInt, 0, 0, 4, 1, "",
   {{0, "OFF"}, {1, "8kHz"}, {2, "6kHz"}, {3, "4kHz"}, {4, "2kHz"}}, ParamSwitch::kNone},
  // The two "bypass" switches are named after the console's power buttons: 1 is powered, in.
  {kFilterBypass, "Filter Bypass", "filter_bypass", "filter", IParam::kTypeInt, 0, 0, 1, 1, "", {},
   ParamSwitch::kSection},
  {kPreampBypass, "Preamp Bypass", "preamp_bypass", "preamp", IParam::kTypeInt, 1, 0, 1, 1, "", {},
   ParamSwitch::kSection},
  {kMicPre, "Mic Pre", "mic_pre", "mic", IParam::kTypeInt, 0, 0, 1, 1, "", {}, ParamSwitch::kOnOff},
  {kPhase, "Phase", "phase", "phase", IParam::kTypeInt, 0, 0, 1, 1, "", {}, ParamSwitch::kOnOff},
  {kOversampling, "Oversampling", "oversampling", "oversampling", IParam::kTypeInt, 0, 0, 1, 1, "",
   {{0, "Oversampling Off"}, {1, "Oversampling On"}}, ParamSwitch::kOnOff},
};

// This differs from index order, since Output comes after the two filters. Each entry is still
// looked up by its index, so the list only fixes the order in which the calls are made.
const EParams kDeclarationOrder[kNumParams] = {kGain,         kHpf,          kLpf,   kOutput,     kFilterBypass,
                                               kPreampBypass, kMicPre,       kPhase, kOversampling};

const char* SwitchWord(const ParamRow& row, double value)
{
  // Only values of exactly 0 or 1 get a word; 0.5 or 2 return nullptr.
  if (value != 0.0 && value != 1.0)
    return nullptr;
  switch (row.switchMeaning)
  {
    case ParamSwitch::kSection: return value == 1.0 ? "in" : "out";
    case ParamSwitch::kOnOff: return value == 1.0 ? "on" : "off";
    case ParamSwitch::kNone: break;
  }
  // Reached for kNone and for any value outside the enumeration.
  return nullptr;
}

void DeclareParam(IParam& param, const ParamRow& row)
{
  // Stepped rows go through InitInt, which takes no step, so their step column goes unused. Their
  // default and bounds are truncated to int.
  if (row.kind == IParam::kTypeInt)
    param.InitInt(row.name, static_cast<int>(row.defaultValue), static_cast<int>(row.min),
                  static_cast<int>(row.max), row.label);
  else
    param.InitDouble(row.name, row.defaultValue, row.min, row.max, row.step, row.label);
  for (const ParamDisplayText& text : row.displayTexts)
    param.SetDisplayText(text.value, text.text);
}

void DeclareParams(iplug::IPluginBase& plugin)
{
  for (const EParams index : kDeclarationOrder)
    DeclareParam(*plugin.GetParam(index), kParams[index]);
}

} // namespace corvale

#include "Parameters.h"

namespace corvale {

using iplug::IParam;

const ParamDeclaration kParamDeclarations[kNumParams] = {
  {kGain, "Gain", IParam::kTypeInt, 4, 0, 12, 1, "",
   {{0, "-20dB"}, {1, "-15dB"}, {2, "-10dB"}, {3, "-5dB"}, {4, "0dB"}, {5, "5dB"}, {6, "10dB"},
    {7, "15dB"}, {8, "20dB"}, {9, "25dB"}, {10, "30dB"}, {11, "35dB"}, {12, "40dB"}}},
  {kHpf, "Highpass Filter", IParam::kTypeInt, 0, 0, 4, 1, "",
   {{0, "OFF"}, {1, "45Hz"}, {2, "70Hz"}, {3, "160Hz"}, {4, "360Hz"}}},
  {kLpf, "Lowpass Filter", IParam::kTypeInt, 0, 0, 4, 1, "",
   {{0, "OFF"}, {1, "8kHz"}, {2, "6kHz"}, {3, "4kHz"}, {4, "2kHz"}}},
  // Continuous: the step only sets one decimal place for display; values are not rounded.
  {kOutput, "Output", IParam::kTypeDouble, 0.0, -24.0, 24.0, 0.1, "dB", {}},
  {kFilterBypass, "Filter Bypass", IParam::kTypeInt, 0, 0, 1, 1, "", {}},
  {kPreampBypass, "Preamp Bypass", IParam::kTypeInt, 1, 0, 1, 1, "", {}},
  {kMicPre, "Mic Pre", IParam::kTypeInt, 0, 0, 1, 1, "", {}},
  {kPhase, "Phase", IParam::kTypeInt, 0, 0, 1, 1, "", {}},
  {kOversampling, "Oversampling", IParam::kTypeInt, 0, 0, 1, 1, "",
   {{0, "Oversampling Off"}, {1, "Oversampling On"}}},
};

void DeclareParam(IParam& param, const ParamDeclaration& row)
{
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
  for (const ParamDeclaration& row : kParamDeclarations)
    DeclareParam(*plugin.GetParam(row.index), row);
}

} // namespace corvale

// The nine parameters: their indices and the one table that declares them.
#pragma once

#include "platform/IParam.h"
#include "platform/IPluginBase.h"

#include <initializer_list>

namespace corvale {

enum EParams
{
  kGain = 0,
  kOutput,
  kHpf,
  kLpf,
  kFilterBypass,  // 1 puts the filter section in
  kPreampBypass,  // 1 puts the amplifier in
  kMicPre,
  kPhase,
  kOversampling,
  kNumParams
};

struct ParamDisplayText
{
  double value;
  const char* text;
};

struct ParamDeclaration
{
  EParams index;
  const char* name;
  iplug::IParam::EParamType kind; // kTypeInt or kTypeDouble
  double defaultValue;
  double min;
  double max;
  double step;
  const char* label;
  std::initializer_list<ParamDisplayText> displayTexts;
};

// In the order the constructor declares them.
extern const ParamDeclaration kParamDeclarations[kNumParams];

// Declares one parameter object from its row.
void DeclareParam(iplug::IParam& param, const ParamDeclaration& row);
// Declares all nine on a plug-in (the processing instance, or an editor's delegate).
void DeclareParams(iplug::IPluginBase& plugin);

} // namespace corvale

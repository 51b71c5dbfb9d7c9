// The nine parameters: their indices and the one table that declares them.
#pragma once

#include "platform/IParam.h"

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

// What the two positions of a 0/1 parameter mean to a person reading them.
enum class ParamSwitch
{
  kNone,    // not a switch
  kSection, // 1 puts a section in the signal path: "in" at 1, "out" at 0
  kOnOff,   // 1 turns a mode on: "on" at 1, "off" at 0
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
  ParamSwitch switchMeaning = ParamSwitch::kNone;
};

// In the order the constructor declares them.
extern const ParamDeclaration kParamDeclarations[kNumParams];

// The word a person reads for a switch's position ("in", "out", "on", "off"), or nullptr when
// the parameter is no switch or the value is neither 0 nor 1.
const char* SwitchWord(const ParamDeclaration& row, double value);

// Declares one parameter object from its row.
void DeclareParam(iplug::IParam& param, const ParamDeclaration& row);

} // namespace corvale

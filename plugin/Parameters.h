// The nine parameters: their indices and the one table that says everything about each of
// them. The parameter objects, the plug-in formats' parameter lists, the command line and the
// test hosts all read this table; nothing else states a name, symbol, option, range or default.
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

// What the two positions of a 0/1 parameter mean to a person reading them.
enum class ParamSwitch
{
  kNone,    // not a switch
  kSection, // 1 puts a section in the signal path: "in" at 1, "out" at 0
  kOnOff,   // 1 turns a mode on: "on" at 1, "off" at 0
};

struct ParamRow
{
  EParams index;
  const char* name;   // as hosts and the editor show it
  const char* symbol; // LV2 port symbol and DPF parameter symbol; released, so never changes
  const char* option; // the command line's option, without dashes; the automation file's name
  iplug::IParam::EParamType kind; // kTypeInt (stepped) or kTypeDouble
  double defaultValue;
  double min;
  double max;
  double step;
  const char* label;
  std::initializer_list<ParamDisplayText> displayTexts; // for the editor; hosts show numbers
  ParamSwitch switchMeaning;
};

// In index order: kParams[i].index == i.
extern const ParamRow kParams[kNumParams];

// The word a person reads for a switch's position ("in", "out", "on", "off"), or nullptr when
// the parameter is no switch or the value is neither 0 nor 1.
const char* SwitchWord(const ParamRow& row, double value);

// Declares one parameter object from its row: the framework's initialiser for the row's kind,
// then its display texts.
void DeclareParam(iplug::IParam& param, const ParamRow& row);

// The order in which the plug-in's constructor declares the parameters.
extern const EParams kDeclarationOrder[kNumParams];

// Declares all of them, in that order, on a plug-in (the processing instance, or an editor's
// delegate).
void DeclareParams(iplug::IPluginBase& plugin);

} // namespace corvale

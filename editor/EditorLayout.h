// Where everything sits on the 575 x 333 panel, in unscaled pixels. A control's rectangle is
// its top-left corner plus one frame of its bitmap.
#pragma once

#include "plugin/Parameters.h"

namespace corvale {

enum class EditorControlKind
{
  Switch,
  Knob,
};

struct EditorControlRow
{
  EditorControlKind kind;
  const char* bitmap;
  int frames;
  EParams param;
  float left;
  float top;
  bool showsValueBubble;
};

// In attachment order, which is also drawing order. The two power switches share one strip,
// as do the two filter knobs.
constexpr EditorControlRow kEditorControls[] = {
  {EditorControlKind::Switch, "PWR.png", 2, kPreampBypass, 478, 53, false},
  {EditorControlKind::Switch, "PWR.png", 2, kFilterBypass, 478, 219, false},
  {EditorControlKind::Switch, "MIC.png", 2, kMicPre, 42, 53, false},
  {EditorControlKind::Switch, "PHS.png", 2, kPhase, 275, 53, false},
  {EditorControlKind::Knob, "GAIN.png", 13, kGain, 120, 31, true},
  {EditorControlKind::Knob, "OUT.png", 61, kOutput, 343, 31, true},
  {EditorControlKind::Knob, "FLT.png", 5, kHpf, 120, 198, true},
  {EditorControlKind::Knob, "FLT.png", 5, kLpf, 343, 198, true},
  {EditorControlKind::Switch, "OVER.png", 2, kOversampling, 187, 311, true},
};

constexpr const char* kBackgroundBitmap = "BG.png";
constexpr const char* kFontID = "Roboto-Regular";
constexpr const char* kFontFile = "Roboto-Regular.ttf";
constexpr int kEditorFPS = 60;
constexpr float kCornerResizerSize = 20.0f;
constexpr double kKnobGearing = 4.0;

} // namespace corvale

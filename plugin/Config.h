// The plug-in's identity and editor geometry, handed to the framework at construction.
#pragma once

#include "Presets.h"
#include "platform/IPlugConfig.h"

namespace corvale {

constexpr int kEditorWidth = 575;
constexpr int kEditorHeight = 333;

constexpr iplug::Config kConfig = {
  9,                                // parameters
  kNumPresets,                      // factory presets
  "1-1 2-2",                        // mono or stereo, in and out alike
  "Corvale",                        // plug-in name
  "Corvale",                        // product name
  "Veltmark",                       // maker
  0x00020000,                       // version 2.0.0
  iplug::FourCharCode("CVL1"),      // unique identifier, also the state chunk's
  iplug::FourCharCode("Qelt"),      // maker identifier
  0,                                // latency before the first block reports its own
  false,                            // MIDI in
  false,                            // MIDI out
  false,                            // MPE
  true,                             // state kept in chunks
  iplug::kEffect,                   // plug-in type
  true,                             // has an editor
  kEditorWidth,
  kEditorHeight,
  kEditorWidth / 2,                 // 287: half size
  kEditorWidth * 2,                 // 1150: twice the size
  kEditorHeight / 2,                // 166
  kEditorHeight * 2,                // 666
  false,                            // the host may not resize the editor
  "",                               // bundle identifier
};

} // namespace corvale

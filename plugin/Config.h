// The configuration record handed to the framework at construction, from the identity and
// the parameter and preset tables.
#pragma once

#include "Identity.h"
#include "Parameters.h"
#include "Presets.h"
#include "platform/IPlugConfig.h"

namespace corvale {

constexpr iplug::Config kConfig = {
  kNumParams,
  kNumPresets,
  "1-1 2-2",                        // mono or stereo, in and out alike
  CORVALE_NAME,                     // plug-in name
  CORVALE_NAME,                     // product name
  CORVALE_COMPANY,                  // maker
  kVersionNumber,
  iplug::FourCharCode(CORVALE_UNIQUE_ID), // unique identifier, also the state chunk's
  iplug::FourCharCode(CORVALE_STRINGIFY(CORVALE_MAKER_CODE)), // maker identifier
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

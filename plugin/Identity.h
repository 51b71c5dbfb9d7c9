// Who Corvale is to every host, file and user: names, maker, version, identifiers and the
// editor's panel size. The one place these are stated; every format's description, the module's
// version resource, the command line and the README read them. Macros, because DPF's plug-in
// description and the version resource take them in the preprocessor; released identifiers
// never change.
#pragma once

#include "plugin/Version.h" // CORVALE_VERSION_*, from the CMake project

#define CORVALE_STRINGIFY_(x) #x
#define CORVALE_STRINGIFY(x) CORVALE_STRINGIFY_(x)

#define CORVALE_NAME "Corvale"
// The maker as hosts list it (AAX manufacturer, DPF maker and brand).
#define CORVALE_BRAND "Velt Mark"
// The maker's company name, as the configuration record and the version resource give it.
#define CORVALE_COMPANY "Veltmark"
// The licence Corvale is released under, as its SPDX identifier; the LICENSE file at the root
// holds its text.
#define CORVALE_LICENSE "ISC"
// Four-character codes, first character in the most significant byte.
#define CORVALE_MAKER_CODE Qelt
#define CORVALE_UNIQUE_ID "CVL1" // the plug-in, its state chunk and the mono Linux plug-in

#define CORVALE_EDITOR_WIDTH 575
#define CORVALE_EDITOR_HEIGHT 333

// The AAX module's effect.
#define CORVALE_AAX_EFFECT_ID "com.Veltmark.aax.Corvale"

// The Linux plug-ins: stereo "Corvale" and mono "Corvale Mono".
#define CORVALE_STEREO_NAME CORVALE_NAME
#define CORVALE_STEREO_LABEL "Corvale"
#define CORVALE_STEREO_DPF_ID "CVL2"
#define CORVALE_STEREO_LV2_URI "urn:veltmark:corvale"
#define CORVALE_STEREO_CLAP_ID "com.veltmark.corvale"
#define CORVALE_MONO_NAME CORVALE_NAME " Mono"
#define CORVALE_MONO_LABEL "CorvaleMono"
#define CORVALE_MONO_DPF_ID CORVALE_UNIQUE_ID
#define CORVALE_MONO_LV2_URI "urn:veltmark:corvale-mono"
#define CORVALE_MONO_CLAP_ID "com.veltmark.corvale-mono"

#ifdef __cplusplus
#include <cstdint>

namespace corvale {

// major * 65536 + minor * 256 + patch, as the configuration record and the AAX package carry it.
constexpr int32_t kVersionNumber = CORVALE_VERSION_MAJOR << 16 | CORVALE_VERSION_MINOR << 8 | CORVALE_VERSION_PATCH;
constexpr const char* kVersionText = CORVALE_VERSION_TEXT;
constexpr int kEditorWidth = CORVALE_EDITOR_WIDTH;
constexpr int kEditorHeight = CORVALE_EDITOR_HEIGHT;

} // namespace corvale
#endif

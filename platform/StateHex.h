// The state chunk as DPF carries it: a text value under the state key "chunk", two lower-case
// hex digits per byte. The editor reports its size under "editor" as "W H S".
#pragma once

#include "IEditorDelegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

constexpr const char* kChunkStateKey = "chunk";
constexpr const char* kEditorStateKey = "editor";

std::string BytesToHex(const std::vector<uint8_t>& bytes);

// The bytes of the leading whole hex pairs (either case); decoding stops at the first
// character that is not a hex digit and drops an unpaired last digit, so a damaged value
// restores as short data would.
std::vector<uint8_t> HexToBytes(const std::string& hex);

// "575 333 1" for 575 x 333 at scale 1.0; scale as %g.
std::string FormatEditorSize(const iplug::EditorSize& size);
// Nothing unless the text holds two integers and a number.
std::optional<iplug::EditorSize> ParseEditorSize(const std::string& text);

} // namespace corvale

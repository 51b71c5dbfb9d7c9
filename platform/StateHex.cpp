/*
 * Converts state bytes to and from lower-case hex text, and the editor size to and from its "W H
 * S" text. Decoding stops quietly on damaged input instead of failing.
 */
#include "StateHex.h"

#include <cstdio>

namespace corvale {

namespace {

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

std::string BytesToHex(const std::vector<uint8_t>& bytes)
{
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes)
  {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

std::vector<uint8_t> HexToBytes(const std::string& hex)
{
  std::vector<uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  // i + 1 < size keeps every pair whole: for "abc" only "ab" decodes, giving one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
  {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0)
      break;
    // For "3F" this gives high 3 and low 15, so the byte is 0x3F.
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

std::string FormatEditorSize(const iplug::EditorSize& size)
{
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %g", static_cast<int>(size.width), static_cast<int>(size.height),
                static_cast<double>(size.scale));
  return text;
}

std::optional<iplug::EditorSize> ParseEditorSize(const std::string& text)
{
  int width = 0, height = 0;
  float scale = 0.0f;
  char extra = 0;
  // The trailing %c matches only when non-space text follows the three numbers; the count is then
  // 4 and the text is rejected.
  if (std::sscanf(text.c_str(), "%d %d %f %c", &width, &height, &scale, &extra) != 3)
    return std::nullopt;
  return iplug::EditorSize{width, height, scale};
}

} // namespace corvale

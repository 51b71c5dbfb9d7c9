// The record a plug-in hands the framework when it is constructed: counts, names, identifiers
// and editor geometry, fixed at build time.
#pragma once

#include <cstdint>

namespace iplug {

// Packs four characters into one integer, the first in the most significant byte.
constexpr int32_t FourCharCode(const char (&code)[5])
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

// The three parts of a version number packed as major * 65536 + minor * 256 + patch.
struct VersionParts
{
  int major, minor, patch;
};

constexpr VersionParts SplitVersion(int32_t version)
{
  return {(version >> 16) & 0xFFFF, (version >> 8) & 0xFF, version & 0xFF};
}

enum EPlugType
{
  kEffect = 0,
  kInstrument = 1,
  kMIDIEffect = 2,
};

struct Config
{
  int32_t nParams;
  int32_t nPresets;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* mfrName;
  int32_t vendorVersion; // major * 65536 + minor * 256 + patch
  int32_t uniqueID;
  int32_t mfrID;
  int32_t latency;
  bool plugDoesMidiIn;
  bool plugDoesMidiOut;
  bool plugDoesMPE;
  bool plugDoesChunks;
  int32_t plugType;
  bool plugHasUI;
  int32_t plugWidth;
  int32_t plugHeight;
  int32_t plugMinWidth;
  int32_t plugMaxWidth;
  int32_t plugMinHeight;
  int32_t plugMaxHeight;
  bool plugHostResize;
  const char* bundleID;
};

// Where a parameter change came from, as reported to the three-argument OnParamChange.
enum EParamSource
{
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kUnknown = 4,
};

} // namespace iplug

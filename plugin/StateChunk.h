// The state chunk, the bytes a host keeps for an instance in its session: the editor's size
// head (int32 width, int32 height, float32 scale) and then every parameter's value as a double,
// in index order; little-endian, no padding, 84 bytes. There is no header or version: the
// layout is fixed by the parameter table, and saved chunks must restore for ever.
//
// The instance writes and reads it through the framework's two serialisers (the editor's
// head, then the parameters); this is the layout they follow, for code that reads chunks
// without an instance: the command line's describer and the Linux plug-ins' editor.
#pragma once

#include "Parameters.h"
#include "platform/IEditorDelegate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvale {

using iplug::EditorSize;

constexpr int kStateValueBytes = sizeof(double);
constexpr int kStateChunkBytes = iplug::kEditorSizeBytes + kStateValueBytes * kNumParams;

// Where parameter `paramIdx` is stored.
constexpr int StateValueOffset(int paramIdx)
{
  return iplug::kEditorSizeBytes + kStateValueBytes * paramIdx;
}

// What a chunk holds, read as the instance's restore reads it: a head that runs out reads as
// zeros from the missing field on, and values are read up to the first incomplete one.
struct StateChunkContents
{
  size_t bytes = 0;
  bool editorComplete = false; // all of the head is there
  EditorSize editor;
  int valuesPresent = 0;       // leading values stored whole
  double values[kNumParams] = {};
};

StateChunkContents ReadStateChunk(const uint8_t* data, size_t size);
inline StateChunkContents ReadStateChunk(const std::vector<uint8_t>& data)
{
  return ReadStateChunk(data.data(), data.size());
}

} // namespace corvale

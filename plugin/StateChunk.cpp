/*
 * Reads a chunk without an instance: the editor's size head, then whole doubles in index order
 * until the bytes or the parameters run out.
 */
#include "StateChunk.h"

namespace corvale {

StateChunkContents ReadStateChunk(const uint8_t* data, size_t size)
{
  const iplug::IByteChunk chunk(data, size);
  StateChunkContents contents;
  contents.bytes = size;
  int pos = iplug::GetEditorSize(chunk, 0, contents.editor);
  contents.editorComplete = pos >= 0;
  while (pos >= 0 && contents.valuesPresent < kNumParams)
  {
    pos = chunk.Get(&contents.values[contents.valuesPresent], pos);
    if (pos >= 0)
      ++contents.valuesPresent;
  }
  return contents;
}

} // namespace corvale

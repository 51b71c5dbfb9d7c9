// Any text as the Linux plug-ins' saved state: the chunk's hex under the "chunk" key and the
// editor's "W H S" under the "editor" key, as a session file hands them back. The hex is
// decoded and restored into a fresh instance as the DPF binding's setState does, the editor
// text parsed as it would be. Nothing crashes, and the state a restore leaves is a fixed point
// through the same text form: saved as hex, decoded, restored and saved again, the hex is the
// same.
#include "platform/StateHex.h"
#include "plugin/Corvale.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::string SavedHex(const Corvale& plugin)
{
  iplug::IByteChunk chunk;
  plugin.SerializeState(chunk);
  return corvale::BytesToHex(chunk.Bytes());
}

void Restore(Corvale& plugin, const std::string& hex)
{
  const std::vector<uint8_t> bytes = corvale::HexToBytes(hex);
  plugin.UnserializeState(iplug::IByteChunk(bytes.data(), bytes.size()), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  Corvale first{iplug::InstanceInfo{}};
  Restore(first, text);
  if (const std::optional<iplug::EditorSize> editor = corvale::ParseEditorSize(text))
    first.ApplyEditorSize(*editor);
  const std::string saved = SavedHex(first);

  Corvale second{iplug::InstanceInfo{}};
  Restore(second, saved);
  if (SavedHex(second) != saved)
    std::abort();
  return 0;
}

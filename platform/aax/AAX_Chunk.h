// The record in which chunk data travels between host and plug-in. The plug-in writes only the
// size field and the data, and reads only the chunk identifier; the rest of the header belongs
// to the host.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct AAX_SPlugInChunkHeader
{
  int32_t fSize;               // byte 0: length of the data
  int32_t fHostFields[4];      // bytes 4..19: the host's own bookkeeping
  int32_t fChunkID;            // byte 20: which chunk this is
  unsigned char fHostName[32]; // bytes 24..55: the host's label for it
};
static_assert(offsetof(AAX_SPlugInChunkHeader, fChunkID) == 20, "chunk identifier lives at byte 20");
static_assert(sizeof(AAX_SPlugInChunkHeader) == 56, "chunk data starts at byte 56");

// A chunk record with room for its data, as a host allocates it.
class AAX_CChunkRecord
{
public:
  static constexpr size_t kDataOffset = sizeof(AAX_SPlugInChunkHeader);

  explicit AAX_CChunkRecord(size_t dataCapacity = 0) : mBytes(kDataOffset + dataCapacity, 0) {}

  int32_t Size() const { return Read(0); }
  void SetSize(int32_t size) { Write(0, size); }
  int32_t ChunkID() const { return Read(offsetof(AAX_SPlugInChunkHeader, fChunkID)); }
  void SetChunkID(int32_t id) { Write(offsetof(AAX_SPlugInChunkHeader, fChunkID), id); }

  size_t DataCapacity() const { return mBytes.size() - kDataOffset; }
  unsigned char* Data() { return mBytes.data() + kDataOffset; }
  const unsigned char* Data() const { return mBytes.data() + kDataOffset; }
  void Reserve(size_t dataCapacity)
  {
    if (dataCapacity > DataCapacity())
      mBytes.resize(kDataOffset + dataCapacity, 0);
  }

  // The data as the size field describes it, clipped to what the record holds.
  std::vector<unsigned char> DataBytes() const
  {
    const int32_t size = Size();
    const size_t n = size > 0 ? std::min(static_cast<size_t>(size), DataCapacity()) : 0;
    return std::vector<unsigned char>(Data(), Data() + n);
  }

private:
  int32_t Read(size_t offset) const
  {
    int32_t v;
    std::memcpy(&v, mBytes.data() + offset, sizeof v);
    return v;
  }
  void Write(size_t offset, int32_t v) { std::memcpy(mBytes.data() + offset, &v, sizeof v); }

  std::vector<unsigned char> mBytes;
};

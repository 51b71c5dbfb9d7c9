// A growable byte buffer for saved state, with reads that report running out instead of
// reading past the end: a read at a negative position, or one whose bytes do not all lie
// within the data, fails and returns -1.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace iplug {

class IByteChunk
{
public:
  IByteChunk() = default;
  IByteChunk(const void* data, size_t size)
    : mBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
  {
  }

  // Appends the value's bytes as they lie in memory (little-endian on every target we build).
  template <typename T>
  int Put(const T* value)
  {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    return PutBytes(value, sizeof(T));
  }
  int PutBytes(const void* data, size_t size)
  {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), p, p + size);
    return Size();
  }

  // Reads a value at startPos; returns the position after it, or -1 (value untouched).
  template <typename T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    if (startPos < 0 || static_cast<size_t>(startPos) + sizeof(T) > mBytes.size())
      return -1;
    std::memcpy(value, mBytes.data() + startPos, sizeof(T));
    return startPos + static_cast<int>(sizeof(T));
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
  std::vector<uint8_t> mBytes;
};

} // namespace iplug

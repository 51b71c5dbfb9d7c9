// A fixed-size, lock-free queue between one producer thread and one consumer thread. A push
// into a full queue is dropped and reported, never blocked on. The consumer either pops items
// one at a time, or looks at the oldest ones in place and discards them once it is done.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace iplug {

template <typename T, size_t Capacity>
class IPlugQueue
{
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
  bool Push(const T& item)
  {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    if (write - mRead.load(std::memory_order_acquire) == Capacity)
      return false;
    mItems[write & (Capacity - 1)] = item;
    mWrite.store(write + 1, std::memory_order_release);
    return true;
  }

  bool Pop(T& item)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire))
      return false;
    item = mItems[read & (Capacity - 1)];
    mRead.store(read + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: how many items wait, and the i-th oldest of them, valid until discarded.
  size_t ElementsAvailable() const
  {
    return mWrite.load(std::memory_order_acquire) - mRead.load(std::memory_order_relaxed);
  }
  const T& Peek(size_t i) const { return mItems[(mRead.load(std::memory_order_relaxed) + i) & (Capacity - 1)]; }
  // Frees the `n` oldest items' slots for the producer.
  void Discard(size_t n) { mRead.store(mRead.load(std::memory_order_relaxed) + n, std::memory_order_release); }

private:
  std::array<T, Capacity> mItems{};
  std::atomic<size_t> mWrite{0};
  std::atomic<size_t> mRead{0};
};

} // namespace iplug

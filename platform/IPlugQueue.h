// A fixed-size, lock-free queue that any number of threads push into and one thread takes
// from. Hosts deliver changes from several threads at once (automation playback, a control
// surface, the answer to the editor's own request on the editor's thread), so a push must hold
// against another push at the same moment; the taker is always one thread.
//
// Every slot carries a sequence number telling whose turn it is: a producer claims the next
// position with one compare-and-swap, fills the slot and then publishes it by advancing the
// slot's number; the consumer sees an item only once it is published, and hands the slot back
// by advancing the number one lap further. A producer that stalls between claim and publish
// only holds up the items behind it; nobody waits or spins on it. A push into a full queue is
// dropped and reported, never blocked on. No allocation after construction.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace iplug {

template <typename T, size_t Capacity>
class IPlugQueue
{
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
  IPlugQueue()
  {
    for (size_t i = 0; i < Capacity; ++i)
      mSlots[i].sequence.store(i, std::memory_order_relaxed);
  }
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // Any thread. False, and the item dropped, when every slot is taken.
  bool Push(const T& item)
  {
    size_t position = mTail.load(std::memory_order_relaxed);
    for (;;)
    {
      Slot& slot = mSlots[position & kMask];
      const size_t sequence = slot.sequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
      if (lag == 0)
      {
        // Acquire and release: a producer that claims after another also sees what that one
        // did before pushing (the editor's queue relies on this to keep the newest value last).
        if (mTail.compare_exchange_weak(position, position + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
        {
          slot.item = item;
          slot.sequence.store(position + 1, std::memory_order_release);
          return true;
        }
        // Another producer took the position; `position` now holds the next one to try.
      }
      else if (lag < 0)
        return false; // the slot still holds an item from one lap before: full
      else
        position = mTail.load(std::memory_order_relaxed);
    }
  }

  // The consumer thread only, from here on.

  // The i-th oldest item when it and every older one are published, else null; valid until
  // discarded.
  const T* Peek(size_t i) const
  {
    const size_t position = mHead.load(std::memory_order_relaxed) + i;
    const Slot& slot = mSlots[position & kMask];
    if (i >= Capacity || slot.sequence.load(std::memory_order_acquire) != position + 1)
      return nullptr;
    return &slot.item;
  }

  bool Pop(T& item)
  {
    const T* oldest = Peek(0);
    if (!oldest)
      return false;
    item = *oldest;
    Discard(1);
    return true;
  }

  // Frees the `n` oldest items' slots (all of them seen through Peek) for the producers.
  void Discard(size_t n)
  {
    size_t head = mHead.load(std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i, ++head)
      mSlots[head & kMask].sequence.store(head + Capacity, std::memory_order_release);
    mHead.store(head, std::memory_order_release);
  }

  // How many items were pushed and not yet discarded, counting those still being written: a
  // consumer that takes no more than this in one go finishes even while its own work pushes.
  size_t Pending() const
  {
    // The head first: it never passes the tail, so the difference cannot go below zero.
    const size_t head = mHead.load(std::memory_order_acquire);
    return mTail.load(std::memory_order_acquire) - head;
  }

private:
  static constexpr size_t kMask = Capacity - 1;

  struct Slot
  {
    std::atomic<size_t> sequence{0};
    T item{};
  };

  std::array<Slot, Capacity> mSlots;
  // Producers and the consumer write different ends: keep them off one cache line.
  alignas(64) std::atomic<size_t> mTail{0};
  alignas(64) std::atomic<size_t> mHead{0};
};

} // namespace iplug

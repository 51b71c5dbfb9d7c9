// Host parameter updates stamped with the state number the host's change count reached with
// them, waiting for the processing call whose context carries that number. Any host thread
// adds, several at once; the processing thread takes.
//
// A processing call takes the oldest records whose number is not later than its own, at most
// `max` of them, uses them in place and then releases them; released slots are free for new
// records. State numbers wrap around, so "later" is decided on the wrapped 32-bit difference.
#pragma once

#include "IPlugQueue.h"

#include <cstddef>
#include <cstdint>

namespace iplug {

struct AAXQueuedUpdate
{
  int32_t stateNum = 0;
  int32_t paramIdx = -1; // -1: the master bypass
  double normalizedValue = 0.0;
};

// True when state number `a` comes after `b`, across the wrap from 2^31 - 1 to -2^31.
constexpr bool AAXStateNumIsLater(int32_t a, int32_t b)
{
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

template <size_t Capacity>
class IPlugAAXUpdateQueue
{
public:
  // False, and the record dropped, when every slot is taken.
  bool Push(const AAXQueuedUpdate& update) { return mRecords.Push(update); }

  // Points `taken` at up to `max` of the oldest records not later than `stateNum`; they stay
  // valid until Release.
  int Take(int32_t stateNum, const AAXQueuedUpdate** taken, int max) const
  {
    // Two threads' updates may stand out of their state order; an earlier one then waits
    // behind the later one until the host's state reaches that too, and none is lost.
    int n = 0;
    while (n < max)
    {
      const AAXQueuedUpdate* record = mRecords.Peek(static_cast<size_t>(n));
      if (!record || AAXStateNumIsLater(record->stateNum, stateNum))
        break;
      taken[n++] = record;
    }
    return n;
  }

  // Frees the `n` records the last Take handed out.
  void Release(int n) { mRecords.Discard(static_cast<size_t>(n)); }

  size_t Pending() const { return mRecords.Pending(); }

private:
  IPlugQueue<AAXQueuedUpdate, Capacity> mRecords;
};

} // namespace iplug

// The queues towards the editor and the processing call with several producers at once: every
// item either arrives exactly once, in its producer's order, or is reported dropped; the taker
// looking at items in place sees them whole; and a consumer never waits on a stalled producer.

#include "platform/IPlugAAXUpdateQueue.h"
#include "platform/IPlugQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kProducers = 3;
constexpr int kItemsEach = 200000;

struct Item
{
  int32_t producer = -1;
  int32_t serial = -1;
  double check = 0.0; // a function of the two above: a torn or half-written item shows
};

Item MakeItem(int producer, int serial)
{
  return {producer, serial, producer * 1e6 + serial * 0.5};
}

// What the taker saw: per producer, the serials in arrival order must rise; the items must be
// whole; arrivals and reported drops must add up to what was pushed.
struct Tally
{
  std::vector<int32_t> lastSerial = std::vector<int32_t>(kProducers, -1);
  long received = 0;
  long outOfOrder = 0;
  long torn = 0;

  void See(const Item& item)
  {
    if (item.producer < 0 || item.producer >= kProducers || item.check != MakeItem(item.producer, item.serial).check)
    {
      ++torn;
      return;
    }
    if (item.serial <= lastSerial[static_cast<size_t>(item.producer)])
      ++outOfOrder;
    lastSerial[static_cast<size_t>(item.producer)] = item.serial;
    ++received;
  }
};

// Runs the producers against `take`, which the consumer thread calls until they are done and
// the queue is empty; returns how many pushes were reported dropped.
template <typename PushFn, typename TakeFn>
long RunProducers(PushFn push, TakeFn take)
{
  std::atomic<long> dropped{0};
  std::atomic<int> running{kProducers};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      for (int serial = 0; serial < kItemsEach; ++serial)
        if (!push(MakeItem(p, serial)))
          dropped.fetch_add(1);
      running.fetch_sub(1);
    });
  for (;;)
  {
    const bool done = running.load() == 0;
    if (!take() && done)
      break;
  }
  for (std::thread& t : producers)
    t.join();
  return dropped.load();
}

TEST(QueueWithSeveralProducers, EveryItemArrivesOnceInItsProducersOrderOrIsReportedDropped)
{
  // Small, so that the producers fill it and wrap around it many times.
  iplug::IPlugQueue<Item, 64> queue;
  Tally tally;
  const long dropped = RunProducers([&](const Item& item) { return queue.Push(item); },
                                    [&] {
                                      Item item;
                                      if (!queue.Pop(item))
                                        return false;
                                      tally.See(item);
                                      return true;
                                    });
  EXPECT_EQ(tally.torn, 0);
  EXPECT_EQ(tally.outOfOrder, 0);
  EXPECT_EQ(tally.received + dropped, long{kProducers} * kItemsEach);
  EXPECT_EQ(queue.Pending(), 0u);
}

TEST(QueueWithSeveralProducers, TheProcessingCallTakesHostUpdatesInPlaceWhileHostsPush)
{
  iplug::IPlugAAXUpdateQueue<128> queue;
  Tally tally;
  // Every record is due: the state number is its producer's serial, and the call names the
  // latest state.
  const long dropped = RunProducers(
    [&](const Item& item) { return queue.Push({item.serial, item.producer, item.check}); },
    [&] {
      const iplug::AAXQueuedUpdate* taken[16];
      const int n = queue.Take(kItemsEach, taken, 16);
      for (int i = 0; i < n; ++i)
        tally.See({taken[i]->paramIdx, taken[i]->stateNum, taken[i]->normalizedValue});
      queue.Release(n);
      return n > 0;
    });
  EXPECT_EQ(tally.torn, 0);
  EXPECT_EQ(tally.outOfOrder, 0);
  EXPECT_EQ(tally.received + dropped, long{kProducers} * kItemsEach);
}

TEST(QueueWithSeveralProducers, ADrainThatCausesPushesStillEnds)
{
  // Each item taken pushes another, as an editor control answered at once by the host does:
  // a consumer bounded by what was pending when it began takes exactly that and stops.
  iplug::IPlugQueue<Item, 16> queue;
  for (int serial = 0; serial < 5; ++serial)
    ASSERT_TRUE(queue.Push(MakeItem(0, serial)));
  size_t taken = 0;
  Item item;
  for (size_t n = queue.Pending(); n > 0 && queue.Pop(item); --n, ++taken)
    ASSERT_TRUE(queue.Push(MakeItem(0, item.serial + 5)));
  EXPECT_EQ(taken, 5u);
  EXPECT_EQ(queue.Pending(), 5u) << "the pushes made while draining wait for the next drain";
}

} // namespace

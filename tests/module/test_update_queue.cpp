// The queue of host updates stamped with state numbers: what a processing call takes for the
// host's state, across the wrap of the 32-bit count, at most so many at once, and the slots
// coming back once the call is done.
#include "platform/IPlugAAXUpdateQueue.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using iplug::AAXQueuedUpdate;

std::vector<int32_t> StateNums(const AAXQueuedUpdate* const* taken, int n)
{
  std::vector<int32_t> nums;
  for (int i = 0; i < n; ++i)
    nums.push_back(taken[i]->stateNum);
  return nums;
}

TEST(UpdateQueue, TakesTheUpdatesNotLaterThanTheHostsStateAcrossTheWrap)
{
  struct
  {
    const char* name;
    std::vector<int32_t> queued;
    int32_t state;
    std::vector<int32_t> taken;
  } cases[] = {
    {"all due", {1, 2, 3}, 3, {1, 2, 3}},
    {"some due", {1, 2, 3}, 2, {1, 2}},
    {"none due", {5, 6}, 4, {}},
    {"across the signed wrap", {INT_MAX - 1, INT_MAX, INT_MIN, INT_MIN + 1}, INT_MIN, {INT_MAX - 1, INT_MAX, INT_MIN}},
    {"across zero", {-2, -1, 0, 1}, 0, {-2, -1, 0}},
    {"a state behind the wrap is earlier", {INT_MIN, INT_MIN + 1}, INT_MAX, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    iplug::IPlugAAXUpdateQueue<16> queue;
    for (int32_t num : c.queued)
      ASSERT_TRUE(queue.Push({num, 0, 0.5}));
    const AAXQueuedUpdate* taken[16];
    const int n = queue.Take(c.state, taken, 16);
    EXPECT_EQ(StateNums(taken, n), c.taken);
    queue.Release(n);
    EXPECT_EQ(queue.Pending(), c.queued.size() - c.taken.size());
  }
}

TEST(UpdateQueue, TakesAtMostTheLimitAndFreesSlotsOnlyWhenReleased)
{
  iplug::IPlugAAXUpdateQueue<256> queue;
  for (int32_t num = 1; num <= 200; ++num)
    ASSERT_TRUE(queue.Push({num, num % 9, num / 200.0}));
  for (int32_t num = 201; num <= 256; ++num)
    ASSERT_TRUE(queue.Push({num, 0, 0.0}));
  EXPECT_FALSE(queue.Push({257, 0, 0.0})) << "a full queue drops, never overwrites";

  const AAXQueuedUpdate* taken[128];
  int n = queue.Take(300, taken, 128);
  ASSERT_EQ(n, 128);
  EXPECT_EQ(taken[0]->stateNum, 1);
  EXPECT_EQ(taken[127]->stateNum, 128);
  EXPECT_FALSE(queue.Push({257, 0, 0.0})) << "taken records keep their slots until released";
  // Taking again without releasing hands out the same records.
  EXPECT_EQ(queue.Take(300, taken, 128), 128);
  EXPECT_EQ(taken[0]->stateNum, 1);
  queue.Release(n);

  EXPECT_TRUE(queue.Push({257, 3, 0.25}));
  n = queue.Take(300, taken, 128);
  ASSERT_EQ(n, 128);
  EXPECT_EQ(taken[0]->stateNum, 129);
  EXPECT_EQ(taken[127]->stateNum, 256);
  queue.Release(n);
  n = queue.Take(300, taken, 128);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(taken[0]->stateNum, 257);
  EXPECT_EQ(taken[0]->paramIdx, 3);
  EXPECT_EQ(taken[0]->normalizedValue, 0.25);
  queue.Release(n);
  EXPECT_EQ(queue.Pending(), 0u);
}

} // namespace

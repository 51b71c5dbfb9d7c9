/*
 * Shares the items among the threads through one atomic counter. Each thread, including the
 * caller, takes the next index until the counter passes count. The first exception is kept and
 * rethrown after every thread has joined.
 */
#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cli {

void Parallel(size_t count, int workers, const std::function<void(size_t)>& work)
{
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto loop = [&] {
    // The fetch-and-increment hands each index to exactly one thread.
    for (size_t i = next++; i < count; i = next++)
    {
      try
      {
        work(i);
      }
      catch (...)
      {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure)
          failure = std::current_exception();
        // Pushing the counter to count stops new items; items already running finish.
        next = count;
      }
    }
  };
  // No more threads than items. For example, count 3 with workers 8 gives 3, and workers 0 gives
  // 1. With count 0, loop() still runs here and returns at once.
  const size_t threads = std::min(count, static_cast<size_t>(std::max(workers, 1)));
  std::vector<std::thread> pool;
  try
  {
    for (size_t t = 1; t < threads; ++t)
      pool.emplace_back(loop);
  }
  catch (const std::system_error&)
  {
    // Fewer threads than asked for; the items are shared among those there are.
  }
  loop();
  for (std::thread& thread : pool)
    thread.join();
  if (failure)
    std::rethrow_exception(failure);
}

} // namespace cli

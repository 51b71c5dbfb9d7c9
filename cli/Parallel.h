// Runs independent items of work on several threads: the files of a batch, the measurements of
// `analyze`.
#pragma once

#include <cstddef>
#include <functional>

namespace cli {

// Runs work(0) ... work(count - 1) on up to `workers` threads, this one included; after the first
// exception no new item starts, and it is rethrown once all have stopped. When the system refuses
// a thread (a process limit), the items run on the threads it did give.
void Parallel(size_t count, int workers, const std::function<void(size_t)>& work);

} // namespace cli

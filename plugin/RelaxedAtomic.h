// Processing state written by OnParamChange on whatever thread delivers a change and read by
// the audio thread. Each member is one aligned value whose readers tolerate seeing the old or
// the new value, so relaxed ordering is all that is needed: no lock, no fence on x86.
#pragma once

#include <atomic>

template <typename T>
class RelaxedAtomic
{
public:
  RelaxedAtomic() = default;
  explicit RelaxedAtomic(T value) : mValue(value) {}
  RelaxedAtomic& operator=(T value)
  {
    mValue.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator T() const { return mValue.load(std::memory_order_relaxed); }
  T load() const { return mValue.load(std::memory_order_relaxed); }

private:
  std::atomic<T> mValue{};
  static_assert(std::atomic<T>::is_always_lock_free, "processing state must be lock-free");
};

// The module's count of objects it has handed to the host and that are still alive; the module
// may be unloaded when it is 0.
#pragma once

#include <atomic>
#include <cstdint>

class AAX_CACFObjectCount
{
public:
  AAX_CACFObjectCount() { sCount.fetch_add(1); }
  AAX_CACFObjectCount(const AAX_CACFObjectCount&) : AAX_CACFObjectCount() {}
  AAX_CACFObjectCount& operator=(const AAX_CACFObjectCount&) = default;
  ~AAX_CACFObjectCount() { sCount.fetch_sub(1); }

  static int32_t Live() { return sCount.load(); }

private:
  static inline std::atomic<int32_t> sCount{0};
};

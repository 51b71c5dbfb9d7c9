// The audio thread's processing call, as LLVM's RealtimeSanitizer sees it. A program linked with
// the sanitizer's runtime (the real-time build, CORVALE_RTSAN) reports any allocation, lock, wait
// or blocking call made while a RealtimeScope is open on its thread; elsewhere the two entry
// points are absent and a scope does nothing. The test hosts open one around each processing
// call they make, and suspend it around their own work inside that call (a worker run at once,
// a recorded output event), which a real-time host does elsewhere.
#pragma once

extern "C" {
// Weak: resolved only in programs that carry the runtime.
__attribute__((weak)) void __rtsan_realtime_enter();
__attribute__((weak)) void __rtsan_realtime_exit();
}

namespace testsupport {

inline bool RealtimeChecked()
{
  return __rtsan_realtime_enter != nullptr && __rtsan_realtime_exit != nullptr;
}

class RealtimeScope
{
public:
  RealtimeScope()
  {
    if (RealtimeChecked())
      __rtsan_realtime_enter();
  }
  ~RealtimeScope()
  {
    if (RealtimeChecked())
      __rtsan_realtime_exit();
  }
  RealtimeScope(const RealtimeScope&) = delete;
  RealtimeScope& operator=(const RealtimeScope&) = delete;
};

// The host's own work inside a processing call: unchecked until the scope closes.
class RealtimeSuspended
{
public:
  RealtimeSuspended()
  {
    if (RealtimeChecked())
      __rtsan_realtime_exit();
  }
  ~RealtimeSuspended()
  {
    if (RealtimeChecked())
      __rtsan_realtime_enter();
  }
  RealtimeSuspended(const RealtimeSuspended&) = delete;
  RealtimeSuspended& operator=(const RealtimeSuspended&) = delete;
};

} // namespace testsupport

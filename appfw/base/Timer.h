#pragma once

// One-shot delayed calls that belong to no component: they run even if whoever started them is
// gone, so the callback must not touch what may have been destroyed meanwhile. Driven by the
// current world's frame routines; main thread only.

#include <cstdint>
#include <functional>

namespace appfw {

class Timer {
 public:
  using Id = std::uint64_t;
  // Calls `callback` once, `seconds` of scaled game time from now (unscaled when
  // `ignoreTimeScale`). Returns an id for Cancel; 0 when there is no world to run it.
  static Id Once(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);
  // Cancels a call that has not run yet; an unknown or finished id does nothing.
  static void Cancel(Id id);
  // Calls waiting to run.
  static std::size_t PendingCount();
};

}  // namespace appfw

#pragma once

#include <cstdint>
#include <functional>

namespace TovikFrameWork {

// One timer of the TimerManager. The manager owns every record and reuses retired ones.
struct TimeNodeInf {
  std::int32_t Id = 0;             // positive for a timer that was added
  float Interval = 0.0f;           // seconds between firings
  float CurTime = 0.0f;            // seconds accumulated since added or last fired
  std::function<void()> Callback;  // may be empty
  bool IgnoreTimeSacle = false;    // true: counts unscaled real time
  std::int32_t Nums = 0;           // firings left; ≤ 0 repeats without end
  bool isPlay = false;             // false: paused, accumulates nothing

  // Every field back to zero, false or empty.
  void Reset() { *this = TimeNodeInf{}; }
};

}  // namespace TovikFrameWork

#pragma once

#include <cstdint>

namespace engine {

// The frame clock, advanced by the world's frame loop and read by everything else. Times are
// seconds. Inside a fixed step, DeltaTime() is the fixed step; elsewhere it is the scaled time
// of the current frame (unscaled time × time scale).
class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float TimeScale();
  static void SetTimeScale(float scale);  // negative values are taken as 0
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // values ≤ 0 are ignored and logged
  static double TimeSinceStart();                // scaled seconds since the clock was reset
  static double UnscaledTimeSinceStart();
  static std::int64_t FrameCount();  // frames begun since the clock was reset
  static bool InFixedStep();

  // Frame loop only: start a frame of `unscaledSeconds` real time, enter and leave a fixed step.
  static void BeginFrame(float unscaledSeconds);
  static void BeginFixedStep();
  static void EndFixedStep();
  // Back to frame 0, scale 1, the default fixed step (0.02 s). A new world does this.
  static void Reset();
};

}  // namespace engine

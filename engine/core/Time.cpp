/*
 * Keeps one clock for the whole process, which the frame loop advances and the getters read.
 * BeginFrame stores the frame's real length and adds it to both running totals, while the
 * fixed-step calls only flip the flag that decides what DeltaTime returns.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr float DefaultFixedDeltaTime = 0.02f;

struct Clock {
  float unscaledDelta = 0.0f;
  float timeScale = 1.0f;
  float fixedDelta = DefaultFixedDeltaTime;
  double scaledTime = 0.0;
  double unscaledTime = 0.0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

Clock g_clock;

}  // namespace

float Time::DeltaTime() {
  // The time scale does not touch the fixed step: at scale 0.5 a step still reports 0.02, while a
  // 0.016 s frame reports 0.008.
  return g_clock.inFixedStep ? g_clock.fixedDelta : g_clock.unscaledDelta * g_clock.timeScale;
}
float Time::UnscaledDeltaTime() {
  return g_clock.unscaledDelta;
}
float Time::TimeScale() {
  return g_clock.timeScale;
}
void Time::SetTimeScale(float scale) {
  g_clock.timeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::FixedDeltaTime() {
  return g_clock.fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds <= 0.0f) {
    Log::Warning("Time: ignoring a fixed step of " + std::to_string(seconds) + " s");
    return;
  }
  g_clock.fixedDelta = seconds;
}
double Time::TimeSinceStart() {
  return g_clock.scaledTime;
}
double Time::UnscaledTimeSinceStart() {
  return g_clock.unscaledTime;
}
std::int64_t Time::FrameCount() {
  return g_clock.frameCount;
}
bool Time::InFixedStep() {
  return g_clock.inFixedStep;
}

void Time::BeginFrame(float unscaledSeconds) {
  g_clock.unscaledDelta = unscaledSeconds < 0.0f ? 0.0f : unscaledSeconds;
  g_clock.unscaledTime += g_clock.unscaledDelta;
  // The total takes the scale in force now, so a later SetTimeScale in the same frame changes
  // DeltaTime at once but not the time already added.
  g_clock.scaledTime += static_cast<double>(g_clock.unscaledDelta * g_clock.timeScale);
  ++g_clock.frameCount;
}
void Time::BeginFixedStep() {
  // A flag, not a counter: the first EndFixedStep leaves the step however often this was called.
  g_clock.inFixedStep = true;
}
void Time::EndFixedStep() {
  g_clock.inFixedStep = false;
}
void Time::Reset() {
  g_clock = Clock{};
}

}  // namespace engine

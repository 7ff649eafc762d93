/*
 * Exercises delayed calls by stepping a world in fixed frames and counting how often the callbacks
 * run. `Timer` is static but depends on the current world: calls advance with its frames, vanish
 * with it and can't be started without it. A call waits in scaled time unless its third argument
 * asks for unscaled time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "appfw/base/Timer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"

namespace {

using appfw::Timer;

// The delays in these tests are multiples of this step: 0.2 s is four frames.
constexpr float Frame = 0.05f;

// Something that starts a delayed call and is then destroyed.
class Starter : public engine::Component {
 public:
  void Start(int* calls) {
    Timer::Once(0.1f, [calls] { ++*calls; });
  }
};

class TimerTest : public ::testing::Test {
 protected:
  // Runs frames of `Frame` seconds until `seconds` of real time have passed.
  void Run(float seconds) {
    // Rounding keeps the frame count right when the division lands a hair under a whole number.
    // For 0.15 / 0.05 a plain cast could then give 2 frames instead of 3.
    const int frames = static_cast<int>(std::lround(seconds / Frame));
    testsupport::RunFrames(*m_world, frames, Frame);
  }
  // Held by pointer so that a test can destroy the world early or replace it.
  std::unique_ptr<engine::World> m_world = std::make_unique<engine::World>();
};

TEST_F(TimerTest, FiresOnceAfterItsDelayOfScaledTime) {
  int calls = 0;
  const Timer::Id id = Timer::Once(0.2f, [&] { ++calls; });
  EXPECT_NE(id, 0u);
  EXPECT_EQ(Timer::PendingCount(), 1u);
  Run(0.15f);
  EXPECT_EQ(calls, 0) << "not before 0.2 s";
  // The fourth frame brings the total to 0.2 s, and the call is due.
  Run(0.05f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Timer::PendingCount(), 0u);
  Run(0.5f);
  EXPECT_EQ(calls, 1) << "a one-shot call runs once";
}

TEST_F(TimerTest, ZeroTimeScaleHoldsScaledCallsOnly) {
  int scaled = 0;
  int unscaled = 0;
  Timer::Once(0.1f, [&] { ++scaled; });
  Timer::Once(
      0.1f, [&] { ++unscaled; }, true);
  engine::Time::SetTimeScale(0.0f);
  Run(1.0f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  engine::Time::SetTimeScale(1.0f);
  // The time spent at scale 0 counted for nothing, so the scaled call still needs its full 0.1 s.
  // Three frames cover that.
  Run(0.15f);
  EXPECT_EQ(scaled, 1);
}

TEST_F(TimerTest, DoubleSpeedHalvesTheWait) {
  int calls = 0;
  engine::Time::SetTimeScale(2.0f);
  Timer::Once(0.2f, [&] { ++calls; });
  // Two frames of 0.05 s at double speed make 0.2 s of scaled time.
  Run(0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, CancelledCallNeverRuns) {
  int cancelled = 0;
  int kept = 0;
  const Timer::Id id = Timer::Once(0.1f, [&] { ++cancelled; });
  Timer::Once(0.1f, [&] { ++kept; });
  Timer::Cancel(id);
  Timer::Cancel(id);      // twice is harmless
  Timer::Cancel(987654);  // as is an id that never was
  EXPECT_EQ(Timer::PendingCount(), 1u);
  Run(0.5f);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(kept, 1);
}

TEST_F(TimerTest, CallbackMayCancelOthersAndStartNewCalls) {
  int victim = 0;
  int chained = 0;
  const Timer::Id victimId = Timer::Once(0.2f, [&] { ++victim; });
  // Runs at 0.1 s, before the victim is due at 0.2 s, and changes the set of pending calls while
  // the timer is working through it.
  Timer::Once(0.1f, [&] {
    Timer::Cancel(victimId);
    Timer::Once(0.1f, [&] { ++chained; });
  });
  Run(0.5f);
  EXPECT_EQ(victim, 0);
  EXPECT_EQ(chained, 1);
}

TEST_F(TimerTest, OutlivesTheComponentThatStartedIt) {
  int calls = 0;
  engine::Scene& scene = m_world->CreateScene("Start");
  engine::SceneObject& object = scene.CreateObject("Starter");
  object.AddComponent<Starter>().Start(&calls);
  // The callback captured just the counter's pointer and nothing of the component, so it can still
  // run after this.
  m_world->Destroy(object);
  Run(0.3f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, CallOfAWorldThatIsGoneDoesNothing) {
  int calls = 0;
  Timer::Once(0.1f, [&] { ++calls; });
  m_world.reset();
  EXPECT_EQ(Timer::PendingCount(), 0u);
  m_world = std::make_unique<engine::World>();
  // A new world must not inherit the call, even though it runs well past the old delay.
  Run(0.5f);
  EXPECT_EQ(calls, 0);
}

TEST_F(TimerTest, CallbackThatThrowsIsLoggedAndOthersStillRun) {
  engine::Log::SetPrinting(false);
  engine::LogCapture log;
  int calls = 0;
  Timer::Once(0.1f, [] { throw std::runtime_error("broken callback"); });
  Timer::Once(0.1f, [&] { ++calls; });
  Run(0.2f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken callback"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Timer::PendingCount(), 0u);
  engine::Log::SetPrinting(true);
}

TEST_F(TimerTest, RefusesWithoutAWorldOrACallback) {
  engine::Log::SetPrinting(false);
  engine::LogCapture log;
  // An id of 0 means refused. This call fails for its empty callback while the world still exists,
  // the next one for the missing world.
  EXPECT_EQ(Timer::Once(0.1f, {}), 0u);
  m_world.reset();
  EXPECT_EQ(Timer::Once(0.1f, [] {}), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(Timer::PendingCount(), 0u);
  engine::Log::SetPrinting(true);
}

}  // namespace

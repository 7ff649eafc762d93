#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/TimerManager.h"
#include "tests/support/AllocCounter.h"

namespace TovikFrameWork {
namespace {

// Frame lengths and intervals below are exact binary fractions so that sums compare exactly.
class TimerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Time::Reset(); }
  void TearDown() override { engine::Time::Reset(); }

  void Frame(float seconds) {
    engine::Time::BeginFrame(seconds);
    timers.OnUpdate();
  }

  TimerManager timers;
};

TEST_F(TimerManagerTest, OneShotFiresInTheFirstPassThatReachesItsIntervalThenRetires) {
  int fired = 0;
  const std::int32_t id = timers.Add(
      0.5f, [&] { ++fired; }, false, 1);
  ASSERT_GT(id, 0);

  Frame(0.25f);
  EXPECT_EQ(fired, 0);
  Frame(0.25f);  // exactly 0.5 accumulated: the comparison is "at least"
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timers.Find(id), nullptr);
  EXPECT_EQ(timers.PoolCount(), 1u);

  Frame(1.0f);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerManagerTest, FiresAtMostOncePerFrameAndStartsOverFromZero) {
  std::vector<std::int64_t> firedInFrame;
  const std::int32_t counted = timers.Add(
      0.125f, [&] { firedInFrame.push_back(engine::Time::FrameCount()); }, false, 3);
  Frame(10.0f);
  EXPECT_EQ(firedInFrame, std::vector<std::int64_t>{1});
  Frame(0.25f);
  Frame(0.25f);
  EXPECT_EQ(firedInFrame, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(timers.Find(counted), nullptr);

  // 0.25 + 0.25 passes 0.375; the remainder is dropped, not carried, so every second frame.
  int fired = 0;
  timers.Add(
      0.375f, [&] { ++fired; }, false, 0);
  for (int frame = 1; frame <= 6; ++frame) {
    Frame(0.25f);
    EXPECT_EQ(fired, frame / 2) << "frame " << frame;
  }
}

TEST_F(TimerManagerTest, EndlessTimerRepeatsUntilRemoved) {
  for (const std::int32_t num : {0, -1}) {
    int fired = 0;
    const std::int32_t id = timers.Add(
        0.5f, [&] { ++fired; }, false, num);
    for (int i = 0; i < 8; ++i) Frame(0.25f);
    EXPECT_EQ(fired, 4) << "num " << num;
    timers.Remove(id);
    Frame(0.5f);
    EXPECT_EQ(fired, 4) << "num " << num;
    EXPECT_EQ(timers.Find(id), nullptr);
  }
}

TEST_F(TimerManagerTest, NonPositiveIntervalRunsTheCallbackAtOnceAndCreatesNothing) {
  for (const float interval : {0.0f, -1.0f}) {
    int fired = 0;
    EXPECT_EQ(timers.Add(
                  interval, [&] { ++fired; }, false, 1),
              0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timers.Add(interval, nullptr, false, 1), 0);
  }
  EXPECT_EQ(timers.LiveCount(), 0u);
  timers.Remove(0);
  EXPECT_GT(timers.Add(1.0f, nullptr, false, 1), 0);  // ids still start at 1
  EXPECT_NE(timers.Find(1), nullptr);
}

TEST_F(TimerManagerTest, TimeScaleZeroStopsScaledTimersButNotUnscaledOnes) {
  int scaled = 0;
  int unscaled = 0;
  timers.Add(
      0.25f, [&] { ++scaled; }, false, 0);
  timers.Add(
      0.25f, [&] { ++unscaled; }, true, 0);
  engine::Time::SetTimeScale(0.0f);
  for (int i = 0; i < 4; ++i) Frame(0.25f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 4);
}

TEST_F(TimerManagerTest, EmptyCallbackStillCountsItsFirings) {
  const std::int32_t id = timers.Add(0.25f, nullptr, false, 2);
  Frame(0.25f);
  ASSERT_NE(timers.Find(id), nullptr);
  EXPECT_EQ(timers.Find(id)->Nums, 1);
  Frame(0.25f);
  EXPECT_EQ(timers.Find(id), nullptr);
}

TEST_F(TimerManagerTest, EndlessTimerRemovingItselfLeavesTheNextTimerUntouched) {
  std::int32_t self = 0;
  int selfFired = 0;
  self = timers.Add(
      0.25f, [&] { ++selfFired, timers.Remove(self); }, false, 0);
  int nextFired = 0;
  const std::int32_t next = timers.Add(
      0.5f, [&] { ++nextFired; }, false, 5);

  Frame(0.25f);
  EXPECT_EQ(selfFired, 1);
  EXPECT_EQ(timers.Find(self), nullptr);
  ASSERT_NE(timers.Find(next), nullptr);
  EXPECT_EQ(timers.Find(next)->CurTime, 0.25f);  // visited once in that pass
  EXPECT_EQ(timers.Find(next)->Nums, 5);

  Frame(0.25f);
  EXPECT_EQ(selfFired, 1);
  EXPECT_EQ(nextFired, 1);
  EXPECT_EQ(timers.Find(next)->Nums, 4);
}

TEST_F(TimerManagerTest, RemovingOtherTimersDuringThePassSkipsNoOne) {
  std::vector<std::string> fired;
  const std::int32_t a = timers.Add(
      1.0f, [&] { fired.push_back("a"); }, false, 0);
  std::int32_t c = 0;
  timers.Add(
      0.25f,
      [&] {
        fired.push_back("b");
        timers.Remove(a);  // earlier in the list
        timers.Remove(c);  // later in the list: it never fires
      },
      false, 1);
  c = timers.Add(
      0.25f, [&] { fired.push_back("c"); }, false, 0);
  const std::int32_t d = timers.Add(
      0.25f, [&] { fired.push_back("d"); }, false, 2);

  Frame(0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(timers.LiveCount(), 1u);
  EXPECT_EQ(timers.Find(d)->Nums, 1);
  Frame(1.0f);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "d", "d"}));
}

TEST_F(TimerManagerTest, FinishedTimerIsStillFoundUntilThePassEndsAndRetiresOnce) {
  const std::int32_t first = timers.Add(0.25f, nullptr, false, 1);
  bool foundDuringPass = false;
  timers.Add(
      0.25f,
      [&] {
        foundDuringPass = timers.Find(first) != nullptr;
        timers.Remove(first);
      },
      false, 0);

  Frame(0.25f);
  EXPECT_TRUE(foundDuringPass);
  EXPECT_EQ(timers.Find(first), nullptr);
  EXPECT_EQ(timers.PoolCount(), 1u);
  EXPECT_EQ(timers.LiveCount(), 1u);
}

TEST_F(TimerManagerTest, TimerAddedByACallbackRunsInTheSamePassWithThisFramesTime) {
  int inner = 0;
  timers.Add(
      0.25f,
      [&] {
        timers.Add(
            0.25f, [&] { ++inner; }, false, 1);
      },
      false, 1);
  Frame(0.25f);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(timers.LiveCount(), 0u);
}

TEST_F(TimerManagerTest, StopStartResumesAndReStartStartsOver) {
  int fired = 0;
  const std::int32_t id = timers.Add(
      1.0f, [&] { ++fired; }, false, 0);
  Frame(0.75f);
  timers.Stop(id);
  Frame(5.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(timers.Find(id)->CurTime, 0.75f);
  timers.Start(id);
  Frame(0.25f);
  EXPECT_EQ(fired, 1);

  Frame(0.75f);
  timers.Stop(id);
  timers.ReStart(id);
  Frame(0.25f);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timers.Find(id)->CurTime, 0.25f);

  timers.Stop(12345);  // no such timer: nothing happens
  timers.Start(12345);
  timers.ReStart(12345);
  timers.Remove(12345);
  EXPECT_EQ(timers.LiveCount(), 1u);
}

TEST_F(TimerManagerTest, RetiredRecordsAreReusedOldestFirstUnderNewIds) {
  const std::int32_t a = timers.Add(1.0f, nullptr, false, 0);
  const std::int32_t b = timers.Add(1.0f, nullptr, false, 0);
  const TimeNodeInf* recordA = timers.Find(a);
  const TimeNodeInf* recordB = timers.Find(b);
  timers.Remove(a);
  timers.Remove(b);

  const std::int32_t c = timers.Add(1.0f, nullptr, false, 0);
  EXPECT_EQ(timers.Find(c), recordA);
  EXPECT_GT(c, b);
  // getNode hands the next pooled record out as it was left.
  TimeNodeInf& node = timers.getNode();
  EXPECT_EQ(&node, recordB);
  EXPECT_EQ(node.Id, b);
  EXPECT_EQ(timers.getId(), c + 1);
  EXPECT_EQ(timers.Add(1.0f, nullptr, false, 0), c + 2);
}

TEST_F(TimerManagerTest, TimersFinishingInOnePassArePooledLaterOnesFirst) {
  const std::int32_t a = timers.Add(0.25f, nullptr, false, 1);
  const std::int32_t b = timers.Add(0.25f, nullptr, false, 1);
  const TimeNodeInf* recordA = timers.Find(a);
  const TimeNodeInf* recordB = timers.Find(b);
  Frame(0.25f);
  EXPECT_EQ(timers.Find(timers.Add(1.0f, nullptr, false, 0)), recordB);
  EXPECT_EQ(timers.Find(timers.Add(1.0f, nullptr, false, 0)), recordA);
}

TEST_F(TimerManagerTest, CallbackThatRetiresItsTimerAndAddsAnotherKeepsItsOwnState) {
  // The re-add reuses the record whose callback is still running; its captures must survive.
  const std::string label(64, 'x');
  std::string seen;
  std::int32_t self = 0;
  self = timers.Add(
      0.25f,
      [&, label] {
        timers.Remove(self);
        timers.Add(
            0.25f, [] {}, false, 1);
        seen = label;
      },
      false, 0);
  Frame(0.25f);
  EXPECT_EQ(seen, label);
}

TEST_F(TimerManagerTest, ThrowingCallbackIsLoggedKeepsItsCallbackAndThePassGoesOn) {
  int throws = 0;
  int after = 0;
  int finishedOneShot = 0;
  const std::int32_t failing = timers.Add(
      0.25f,
      [&] {
        ++throws;
        throw std::runtime_error("the data folder is full");
      },
      false, 0);
  timers.Add(
      0.25f, [&] { ++after; }, false, 0);
  const std::int32_t oneShot = timers.Add(
      0.25f,
      [&] {
        ++finishedOneShot;
        throw std::runtime_error("once");
      },
      false, 1);

  engine::LogCapture log;
  Frame(0.25f);
  EXPECT_EQ(after, 1) << "the timer after the throwing one still fires in the same pass";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TimerManager: timer " + std::to_string(failing)));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the data folder is full"));
  EXPECT_EQ(timers.Find(oneShot), nullptr) << "a throwing last firing still retires its timer";

  // The next pass runs (with assertions on, a flag left set would abort it) and the throwing
  // timer still has its callback.
  Frame(0.25f);
  Frame(0.25f);
  EXPECT_EQ(throws, 3);
  EXPECT_EQ(after, 3);
  EXPECT_EQ(finishedOneShot, 1);
  ASSERT_NE(timers.Find(failing), nullptr);
  EXPECT_TRUE(static_cast<bool>(timers.Find(failing)->Callback));
}

TEST_F(TimerManagerTest, WarmPassAllocatesNothing) {
  int fired = 0;
  for (int i = 0; i < 10; ++i) {
    timers.Add(
        0.25f * static_cast<float>(i + 1), [&] { ++fired; }, false, 0);
  }
  // A one-shot that re-adds itself every firing, going through the pool.
  std::function<void()> again;
  again = [&] { timers.Add(0.5f, again, false, 1); };
  timers.Add(0.25f, again, false, 1);
  for (int i = 0; i < 8; ++i) Frame(0.25f);

  const testsupport::AllocationScope scope;
  for (int i = 0; i < 40; ++i) Frame(0.25f);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(fired, 0);
}

}  // namespace
}  // namespace TovikFrameWork

/*
 * Drives a tween manager by hand, one update at a time, and checks the values, callbacks and
 * handles that result. Single tweens come first, then sequences that place them on a shared
 * timeline, then the ways a tween can end: completion, kill, a destroyed target or a callback that
 * interferes. Each test sets up tweens, advances time with a frame helper and reads the transform
 * of the shared object. The last test leaves the fixture and uses the default manager, which a
 * running world updates and clears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"
#include "tween/TweenManager.h"

namespace tween {
namespace {

using engine::Vec3;

// Frame lengths are binary fractions so that sums and end tests are exact.
class TweenManagerTest : public ::testing::Test {
 protected:
  // Update takes the scaled time first and the unscaled time second. Equal values mean a time
  // scale of 1, so both kinds of tween advance alike.
  void Frame(float seconds) { tweens.Update(seconds, seconds); }
  void FrameAtTimeScaleZero(float seconds) { tweens.Update(0.0f, seconds); }
  engine::Transform& T() { return object->GetTransform(); }

  TweenManager tweens;
  // Declared after the manager and so destroyed before it. The manager must therefore cope with
  // tweens whose target is already gone.
  std::unique_ptr<engine::SceneObject> object = std::make_unique<engine::SceneObject>("Icon");
};

TEST_F(TweenManagerTest, ScaleToUsesOutQuadByDefaultEndsExactlyOnTargetAndCompletesOnce) {
  int completed = 0;
  Tween t = tweens.ScaleTo(T(), {3, 3, 3}, 1.0f).OnComplete([&] { ++completed; });
  Frame(0.5f);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 2.5f);  // 1 + 2 × out-quad(0.5) = 1 + 2 × 0.75
  EXPECT_TRUE(t.IsActive());
  Frame(0.5f);
  EXPECT_EQ(T().LocalScale(), (Vec3{3, 3, 3}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // A further second after the end would expose a completion that fires again or a record that was
  // not released.
  Frame(1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, StartValueIsTakenWhenTheDelayEnds) {
  // The delay ends at 0.5 s, and the scale found then, 2, becomes the start. Half a second later
  // the tween is half way from 2 to 4, which gives 3. A start taken at creation would give 2.5.
  tweens.ScaleTo(T(), {4, 4, 4}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frame(0.25f);
  EXPECT_EQ(T().LocalScale(), Vec3::One());
  T().SetLocalScale({2, 2, 2});  // changed while the tween waits
  Frame(0.25f);
  EXPECT_EQ(T().LocalScale(), (Vec3{2, 2, 2}));
  Frame(0.5f);
  EXPECT_EQ(T().LocalScale(), (Vec3{3, 3, 3}));
}

TEST_F(TweenManagerTest, TimeScaleZeroStopsScaledTweensOnly) {
  int scaledCalls = 0;
  int unscaledCalls = 0;
  tweens.DelayedCall(
      0.5f, [&] { ++scaledCalls; }, false);
  tweens.DelayedCall(
      0.5f, [&] { ++unscaledCalls; }, true);
  Tween moved = tweens.LocalMoveTo(T(), {8, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  // Four frames of 0.25 s add up to one second of unscaled time and none of scaled time.
  for (int i = 0; i < 4; ++i) FrameAtTimeScaleZero(0.25f);
  EXPECT_EQ(scaledCalls, 0);
  EXPECT_EQ(unscaledCalls, 1);
  EXPECT_EQ(T().LocalPosition(), (Vec3{8, 0, 0}));
  EXPECT_FALSE(moved.IsActive());
  // The scaled call needs its full 0.5 s from here, since the frames at time scale zero added
  // nothing to its clock.
  Frame(0.5f);
  EXPECT_EQ(scaledCalls, 1);
}

TEST_F(TweenManagerTest, DelayedCallFiresInTheFirstUpdateThatReachesItsTimeNeverWhenCreated) {
  int calls = 0;
  tweens.DelayedCall(0.0f, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  // An update of zero length is enough for a delay of zero. What counts is that an update runs,
  // not that time passes.
  Frame(0.0f);
  EXPECT_EQ(calls, 1);
  tweens.DelayedCall(0.5f, [&] { ++calls; });
  Frame(0.25f);
  Frame(0.125f);
  EXPECT_EQ(calls, 1);
  // 0.25 + 0.125 + 0.125 reaches 0.5 exactly, so this also fixes that a call is due at its time
  // and not just after it.
  Frame(0.125f);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenManagerTest, ACallbackThatThrowsIsLoggedAndTheNextPassesStillRun) {
  int calls = 0;
  // It counts before it throws, so the total of 3 below is two throwing callbacks plus the plain
  // call between them.
  const auto boom = [&] {
    ++calls;
    throw std::runtime_error("store failed");
  };
  tweens.DelayedCall(0.0f, boom);
  tweens.DelayedCall(0.0f, [&] { ++calls; });
  tweens.ScaleTo(T(), Vec3{2, 2, 2}, 0.25f).OnComplete(boom);
  engine::LogCapture log;
  Frame(0.25f);
  EXPECT_EQ(calls, 3) << "the call after the throwing one still runs";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tween: delayed call threw: store failed"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tween: completion callback threw: store failed"));
  // A pass that was left marked as running by the exception would make this later update be
  // refused, and the call would never fire.
  tweens.DelayedCall(0.0f, [&] { ++calls; });
  Frame(0.0f);
  EXPECT_EQ(calls, 4) << "the manager is not left inside a pass";
}

// The press animation of a button: squash, then back to unit scale, then the action, on real time.
TEST_F(TweenManagerTest, SequenceStepsStartWhereThePreviousOneEndedAndCallbacksRunInOrder) {
  T().SetLocalScale({2, 2, 1});
  std::vector<std::string> calls;
  Sequence s = tweens.NewSequence();
  s.Append(tweens.ScaleTo(T(), {1.9f, 1.9f, 1.0f}, 0.125f))
      .Append(tweens.ScaleTo(T(), {1, 1, 1}, 0.125f).OnComplete([&] { calls.push_back("second step"); }))
      .AppendCallback([&] { calls.push_back("callback"); });
  // These settings go on the sequence, not on the steps, so the whole animation runs on unscaled
  // time and plays even while the time scale is zero.
  s.SetUpdate(true).OnComplete([&] { calls.push_back("sequence"); });
  EXPECT_FLOAT_EQ(s.Duration(), 0.25f);
  EXPECT_EQ(tweens.ActiveCount(), 1u);  // the steps play only as part of the sequence

  FrameAtTimeScaleZero(0.125f);
  EXPECT_EQ(T().LocalScale(), (Vec3{1.9f, 1.9f, 1.0f}));
  FrameAtTimeScaleZero(0.0625f);
  // Half way through the second step out-quad gives 0.75, so the scale is 1.9 − 0.675 = 1.225. The
  // step reads its start value when its turn comes, not when it was created.
  EXPECT_FLOAT_EQ(T().LocalScale().x, 1.9f - 0.9f * 0.75f);  // from 1.9, not from 2
  EXPECT_TRUE(calls.empty());
  FrameAtTimeScaleZero(0.0625f);
  EXPECT_EQ(T().LocalScale(), Vec3::One());
  // All three fall at 0.25 s. The order is the completion of the step, then the callback appended
  // after it, then the completion of the sequence.
  EXPECT_EQ(calls, (std::vector<std::string>{"second step", "callback", "sequence"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenManagerTest, SequenceJoinInsertAndIntervalPlaceSteps) {
  float value = 0.0f;
  std::vector<float> seenAtCallback;
  Sequence s = tweens.NewSequence();
  // The scale runs from 0 to 0.5, the joined value from 0 to 0.25, and the interval from 0.5 to 1,
  // with the callback at 1. The inserted move covers 0.75 to 1 and so does not lengthen the
  // sequence.
  s.Append(tweens.ScaleTo(T(), {2, 2, 2}, 0.5f).SetEase(Ease::Linear))
      .Join(tweens.To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.25f).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback([&] { seenAtCallback.push_back(value); })
      .Insert(0.75f, tweens.LocalMoveTo(T(), {0, 4, 0}, 0.25f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 1.5f);
  EXPECT_FLOAT_EQ(value, 10.0f);  // joined: ran alongside the first step
  // Time is now 0.75, inside the interval. The scale has ended and keeps its target, and the
  // callback at 1 is not due yet.
  Frame(0.5f);
  EXPECT_EQ(T().LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(T().LocalPosition(), Vec3::Zero());  // inserted at 0.75: just started
  EXPECT_TRUE(seenAtCallback.empty());
  Frame(0.25f);
  EXPECT_EQ(T().LocalPosition(), (Vec3{0, 4, 0}));
  EXPECT_EQ(seenAtCallback, std::vector<float>{10.0f});
}

TEST_F(TweenManagerTest, LoopedSequenceReplaysItsStepsAndCallbacksEachPass) {
  int callbacks = 0;
  int completed = 0;
  Sequence s = tweens.NewSequence();
  s.Append(tweens.ScaleTo(T(), {3, 3, 3}, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++callbacks; });
  s.SetLoops(3).OnComplete([&] { ++completed; });
  // 0.75 s is one pass of 0.5 s plus 0.25 s of the next. The scale is then 1 + 2 × 0.5 = 2, while
  // a start taken again from the end of the first pass would leave it at 3.
  Frame(0.75f);  // the first pass ends inside this update, the second is half way
  EXPECT_EQ(callbacks, 1);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 2.0f);  // the second pass starts from the same start value
  // This single update crosses the ends of the second and third passes, so the step callback runs
  // twice while the completion of the whole runs once.
  Frame(0.75f);
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(T().LocalScale(), (Vec3{3, 3, 3}));
}

TEST_F(TweenManagerTest, NestedSequenceRunsAsOneStepAndKillCompleteFinishesEveryStep) {
  std::vector<std::string> calls;
  Sequence inner = tweens.NewSequence();
  inner.Append(tweens.ScaleTo(T(), {2, 2, 2}, 0.25f).SetEase(Ease::Linear))
      .AppendCallback([&] { calls.push_back("inner"); })
      .Append(tweens.LocalMoveTo(T(), {0, 0, 4}, 0.25f).SetEase(Ease::Linear));
  Sequence outer = tweens.NewSequence();
  // The inner sequence occupies 0.25 to 0.75 of the outer one. Its callback falls at 0.5, and the
  // outer callback at 0.75.
  outer.AppendInterval(0.25f).Append(inner).AppendCallback([&] { calls.push_back("outer"); });
  outer.OnComplete([&] { calls.push_back("done"); });
  EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
  // Stops right at the inner callback. The scale has finished, and the move that follows is only
  // beginning.
  Frame(0.5f);
  EXPECT_EQ(T().LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(calls, std::vector<std::string>{"inner"});
  EXPECT_EQ(T().LocalPosition(), Vec3::Zero());
  // The rest of the timeline is played at once and in order. The inner callback already ran and
  // must not run again.
  outer.Kill(true);
  EXPECT_EQ(T().LocalPosition(), (Vec3{0, 0, 4}));
  EXPECT_EQ(calls, (std::vector<std::string>{"inner", "outer", "done"}));
  // The inner handle has no life of its own once appended and ends together with the outer
  // sequence.
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenManagerTest, PunchSwingsAroundTheStartAndEndsExactlyOnIt) {
  struct Case {
    int vibrato;
    float elasticity;
    float expectedLowest;
    float expectedHighest;
  };
  // Punch -0.1 from 1: one swing to 0.9 and back with no elasticity; with more swings and full
  // elasticity the scale also goes past 1 on the way back.
  const Case cases[] = {{1, 0.0f, 0.9f, 1.0f}, {3, 1.0f, 0.9f, 1.08f}, {0, -2.0f, 0.9f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vibrato);
    // Each case starts from unit scale, so an error left by one cannot shift the range measured in
    // the next.
    T().SetLocalScale(Vec3::One());
    int completed = 0;
    tweens.PunchScale(T(), {-0.1f, -0.1f, -0.1f}, 1.0f, c.vibrato, c.elasticity)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completed; });
    float lowest = 1.0f;
    float highest = 1.0f;
    for (int i = 0; i < 1000; ++i) {
      Frame(1.0f / 1024.0f);
      lowest = std::min(lowest, T().LocalScale().x);
      highest = std::max(highest, T().LocalScale().x);
    }
    // 1000 frames of 1/1024 s stop just short of one second, and 24 more reach it. The limit of
    // 100 keeps a tween that never completes from hanging the test.
    for (int i = 0; i < 100 && completed == 0; ++i) Frame(1.0f / 1024.0f);
    EXPECT_NEAR(lowest, c.expectedLowest, 0.002f);
    EXPECT_NEAR(highest, c.expectedHighest, 0.01f);
    EXPECT_EQ(completed, 1);
    // Exact equality matters here: a small error left by each punch would add up on a button
    // pressed many times.
    EXPECT_EQ(T().LocalScale(), Vec3::One());
  }
}

TEST_F(TweenManagerTest, LoopsRestartOrComeBack) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<float> expected;  // after each 0.25 s frame
    bool completes;
  };
  // A frame that lands on the end of a pass shows the end value, 1, and not the start of the next
  // pass. With two yoyo passes the tween therefore completes back at 0. A loop count of -1 never
  // completes.
  const Case cases[] = {
      {LoopType::Restart, 2, {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f}, true},
      {LoopType::Yoyo, 2, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, true},
      {LoopType::Yoyo, -1, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    float value = 0.0f;
    int completed = 0;
    Tween t = tweens.To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnComplete([&] { ++completed; });
    std::vector<float> seen;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      Frame(0.25f);
      seen.push_back(value);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(completed, c.completes ? 1 : 0);
    EXPECT_EQ(t.IsActive(), !c.completes);
    // Needed for the endless case: its getter and setter refer to a local of this iteration, and
    // the manager would go on calling them in the next one.
    t.Kill();
  }
}

// 0.15 + 0.1 − 0.15 is just below 0.1 in floats: ends placed by such sums must still be reached.
TEST_F(TweenManagerTest, EndsReachedThroughRoundedSumsStillCompleteExactly) {
  std::vector<std::string> calls;
  // Builds a callback that records a label. The label pointer is captured by value because the
  // parameter is gone by the time the callback runs.
  auto note = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
  Sequence afterInterval = tweens.NewSequence();
  afterInterval.AppendInterval(0.15f).Append(
      tweens.ScaleTo(T(), {2, 2, 2}, 0.1f).OnComplete(note("interval")));
  Sequence delayedStep = tweens.NewSequence();
  // Here the 0.15 s wait is a delay on the step itself rather than an interval before it, so the
  // end is reached through a different sum.
  delayedStep.Append(tweens.DelayedCall(0.1f, note("delayed step")).SetDelay(0.15f));
  Frame(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"interval", "delayed step"}));
  EXPECT_EQ(T().LocalScale(), (Vec3{2, 2, 2}));
  calls.clear();

  // Kill(true) seeks to the very end: a delayed sequence's last step and a delayed tween's value.
  Sequence delayedSequence = tweens.NewSequence();
  delayedSequence.Append(tweens.LocalMoveTo(T(), {0, 3, 0}, 0.1f).SetEase(Ease::Linear))
      .AppendCallback(note("end callback"));
  delayedSequence.SetDelay(0.15f);
  Tween delayedTween = tweens.ScaleTo(T(), {4, 4, 4}, 0.1f).SetDelay(0.15f).SetEase(Ease::Linear);
  // Both delays of 0.15 s have passed, and each tween is about 0.05 s into its 0.1 s. The kills
  // below then have to cover the remaining part.
  Frame(0.2f);
  delayedSequence.Kill(true);
  delayedTween.Kill(true);
  EXPECT_EQ(calls, std::vector<std::string>{"end callback"});
  EXPECT_EQ(T().LocalPosition(), (Vec3{0, 3, 0}));
  EXPECT_EQ(T().LocalScale(), (Vec3{4, 4, 4}));
}

TEST_F(TweenManagerTest, KillStopsWithoutCallbacksAndKillCompleteJumpsToTheEnd) {
  int completed = 0;
  Tween stopped = tweens.ScaleTo(T(), {2, 2, 2}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frame(0.5f);
  // A plain kill leaves the value where it is. Half way from 1 to 2, the scale stays at 1.5 and
  // the completion is not called.
  stopped.Kill();
  Frame(1.0f);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 1.5f);
  EXPECT_EQ(completed, 0);

  bool called = false;
  Tween endless = tweens.LocalMoveTo(T(), {0, 0, 5}, 1.0f).SetLoops(-1).OnComplete([&] { ++completed; });
  Tween call = tweens.DelayedCall(10.0f, [&] { called = true; });
  Frame(1.25f);
  // An endless tween has no last pass to jump to, so the pass in progress is finished instead. The
  // position becomes the target and the completion runs once.
  endless.Kill(true);
  // Completing a delayed call means running it now, although 8.75 s of its wait were left.
  call.Kill(true);
  EXPECT_EQ(T().LocalPosition(), (Vec3{0, 0, 5}));
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(called);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, EndlessRunsOfPassesWithAlmostNoLengthStayBounded) {
  int calls = 0;
  Sequence flicker = tweens.NewSequence();
  flicker.AppendInterval(1e-30f).AppendCallback([&] { ++calls; }).SetLoops(-1);
  Tween spin = tweens.ScaleTo(T(), {2, 2, 2}, 1e-30f).SetLoops(-1, LoopType::Yoyo);
  // The update has to return at all: stepping through the passes one by one would never end.
  Frame(1.0f);  // some 10^30 passes in one update
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, 65);  // the passes skipped in a stall are not all caught up
  // Completing after such an update must be bounded as well, for a single tween and for a
  // sequence.
  spin.Kill(true);
  flicker.Kill(true);
  EXPECT_FALSE(spin.IsActive());
  EXPECT_FALSE(flicker.IsActive());
}

TEST_F(TweenManagerTest, StaleHandlesDoNothingEvenWhenTheirRecordIsReused) {
  Tween finished = tweens.DelayedCall(0.0f, [] {});
  Frame(0.0f);
  // The pool keeps the finished record. An unchanged size after the next tween is created shows
  // that the record was reused, which is what makes the old handle dangerous.
  const std::size_t pool = tweens.PoolSize();
  int completed = 0;
  Tween reused = tweens.ScaleTo(T(), {2, 2, 2}, 1.0f).OnComplete([&] { ++completed; });
  EXPECT_EQ(tweens.PoolSize(), pool);  // the finished record was taken again
  EXPECT_FALSE(finished == reused);

  finished.Kill(true);
  // Each call in this chain would be visible if it reached the reused record: a delay or pause
  // would stop it from finishing in one second, and the other callback would add 100.
  finished.SetDelay(5.0f).SetLoops(-1).OnComplete([&] { completed += 100; }).Pause();
  EXPECT_FALSE(finished.IsActive());
  EXPECT_TRUE(reused.IsPlaying());
  Frame(1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween{}.Duration(), 0.0f);
  Tween{}.Kill(true);  // an empty handle is harmless too
}

// Completion callbacks run inside Kill may free the very handle or target that Kill was called on.
TEST_F(TweenManagerTest, KillSurvivesCallbacksThatFreeItsHandleOrItsTarget) {
  std::vector<Tween> handles;
  int made = 0;
  // Adding 64 handles makes the vector reallocate while Kill is still running on its first
  // element. Kill may not touch its own handle after the callback has run.
  handles.push_back(tweens.DelayedCall(1.0f, [&] {
    for (int i = 0; i < 64; ++i, ++made)
      handles.push_back(tweens.DelayedCall(1.0f, nullptr));  // moves the list
  }));
  handles.front().Kill(true);
  EXPECT_EQ(made, 64);

  auto icon = std::make_unique<engine::SceneObject>("Icon");
  int completed = 0;
  // The callback destroys the object that was passed by reference to the Kill below, which still
  // has a second tween of that target to deal with.
  tweens.ScaleTo(icon->GetTransform(), {2, 2, 2}, 1.0f).OnComplete([&] {
    ++completed;
    icon.reset();
  });
  tweens.DelayedCall(1.0f, [&] { ++completed; }).SetTarget(*icon);
  // The result counts both tweens as stopped, even though only the first one ran its callback.
  EXPECT_EQ(tweens.Kill(*icon, true), 2);  // the second finds its target gone: no callback
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(icon, nullptr);
  // The 64 calls made in the first half have no target and are untouched by the kill.
  EXPECT_EQ(tweens.ActiveCount(), 64u);
}

TEST_F(TweenManagerTest, PauseFreezesAndPlayContinues) {
  Tween t = tweens.ScaleTo(T(), {2, 2, 2}, 1.0f).SetEase(Ease::Linear);
  Frame(0.25f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  // Ten seconds is far beyond the tween's length, so any time counted during the pause would show
  // as a finished scale.
  Frame(10.0f);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 1.25f);
  t.Play();
  // 0.25 s before the pause and 0.25 s after it make half the duration, hence 1.5.
  Frame(0.25f);
  EXPECT_FLOAT_EQ(T().LocalScale().x, 1.5f);
}

TEST_F(TweenManagerTest, DestroyedTargetStopsItsTweensQuietly) {
  int completed = 0;
  tweens.ScaleTo(T(), {2, 2, 2}, 1.0f).OnComplete([&] { ++completed; });
  auto owner = std::make_unique<engine::SceneObject>("Button");
  // A delayed call moves no object, so it is tied to one only through SetTarget.
  tweens.DelayedCall(0.5f, [&] { ++completed; }).SetTarget(*owner);
  Sequence s = tweens.NewSequence();
  s.AppendInterval(0.25f).Append(tweens.ScaleTo(T(), {3, 3, 3}, 0.5f)).OnComplete([&] { ++completed; });
  // After 0.125 s the plain tween is running, but the scaling step of the sequence has not begun.
  // Losing a target must stop tweens in both states.
  Frame(0.125f);
  object.reset();
  owner.reset();
  // Long enough for all three to have finished, so a completion count of zero means they were
  // dropped rather than late.
  Frame(1.0f);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, KillByTargetTakesWholeSequencesAndCanComplete) {
  engine::SceneObject other("Other");
  int completed = 0;
  Sequence s = tweens.NewSequence();
  // The sequence moves two objects, one step each. A kill for either of them has to end the whole
  // sequence.
  s.Append(tweens.ScaleTo(other.GetTransform(), {2, 2, 2}, 0.5f))
      .Append(tweens.ScaleTo(T(), {2, 2, 2}, 0.5f))
      .OnComplete([&] { ++completed; });
  tweens.ScaleTo(T(), {5, 5, 5}, 1.0f);
  // It waits two seconds, so it is still pending when the kill comes and cannot affect the scale
  // checked below.
  Tween untouched = tweens.ScaleTo(other.GetTransform(), {1, 1, 1}, 1.0f).SetDelay(2.0f);
  Frame(0.25f);
  // The sequence counts as one, whatever its number of steps, and the standalone tween is the
  // other.
  EXPECT_EQ(tweens.Kill(*object, true), 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(T().LocalScale(), (Vec3{5, 5, 5}));  // the standalone tween completed after the sequence
  // This object was not named in the kill, but its step is completed too because it belongs to the
  // same sequence.
  EXPECT_EQ(other.GetTransform().LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_TRUE(untouched.IsActive());
  // Nothing is left for this target. A second kill is allowed and reports zero.
  EXPECT_EQ(tweens.Kill(*object), 0);
}

TEST_F(TweenManagerTest, CallbacksMayKillAndCreateTweensDuringAnUpdate) {
  std::vector<std::string> calls;
  // Both handles are declared before the callback that captures them by reference, as the second
  // is only assigned after that callback is created.
  Tween later;
  Tween victim;
  tweens.DelayedCall(0.25f, [&] {
    calls.push_back("first");
    victim.Kill();
    // The delay is zero, yet the call must wait for the next update. Otherwise a callback that
    // schedules itself again could keep one update going forever.
    later = tweens.DelayedCall(0.0f, [&] { calls.push_back("made by a callback"); });
    tweens.Update(1.0f, 1.0f);  // refused: no nested update
  });
  // Due in the same update as the first call but created after it, so it is killed just before its
  // turn.
  victim = tweens.DelayedCall(0.25f, [&] { calls.push_back("victim"); });
  Tween self;
  self = tweens.DelayedCall(0.25f, [&] {
    calls.push_back("self");
    self.Kill(true);  // already finishing: nothing more happens
  });
  engine::LogCapture log;
  Frame(0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "inside a tween callback"));
  EXPECT_TRUE(later.IsActive());
  Frame(0.0f);
  EXPECT_EQ(calls.back(), "made by a callback");

  // The second call is due in this same pass. Clearing the manager from inside a callback must
  // also stop what the pass has not reached yet.
  tweens.DelayedCall(0.0f, [&] { tweens.KillAll(); });
  tweens.DelayedCall(0.0f, [&] { calls.push_back("after kill all"); });
  Frame(0.0f);
  EXPECT_NE(calls.back(), "after kill all");
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// A step's tween is still live while its callback runs, unlike a tween playing on its own.
TEST_F(TweenManagerTest, StepCallbackMayReplaceOrFinishItsOwnTween) {
  std::vector<std::string> calls;
  Tween replaced = tweens.ScaleTo(T(), {2, 2, 2}, 0.25f);
  // Big enough to live on the heap, so a callback destroyed while it runs shows as garbage.
  const std::string first(64, 'a');
  // The text is captured by value and read after the callback has replaced itself. The running
  // function must stay alive until it returns, even though it is no longer the one stored.
  replaced.OnComplete([&, first] {
    replaced.OnComplete([&] { calls.push_back("replacement"); });
    calls.push_back(first.substr(0, 5));
  });
  Tween finished = tweens.LocalMoveTo(T(), {0, 1, 0}, 0.25f);
  finished.OnComplete([&] {
    calls.push_back("finished");
    finished.Kill(true);  // at its end already: it only stops
  });
  Sequence s = tweens.NewSequence();
  // One pass is 0.25 s for the two joined steps plus 0.25 s of interval. Two loops therefore take
  // the four frames below.
  s.Append(replaced).Join(finished).AppendInterval(0.25f).SetLoops(2);
  for (int i = 0; i < 4; ++i) Frame(0.25f);
  // The first pass logs the original callback and the finished step. In the second pass only the
  // replacement appears, since the other step was killed and is not replayed.
  EXPECT_EQ(calls, (std::vector<std::string>{"aaaaa", "finished", "replacement"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenManagerTest, RefusedStepsAndValueTweensWithoutAccessorsAreLogged) {
  engine::LogCapture log;
  // The getter is empty, so there is no start value to read. The refusal is an inactive handle and
  // a log entry, not an exception.
  Tween none = tweens.To(
      std::function<float()>{}, [](float) {}, 1.0f, 1.0f);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "getter and a setter"));

  Sequence s = tweens.NewSequence();
  s.AppendInterval(1.0f);
  Tween running = tweens.ScaleTo(T(), {2, 2, 2}, 1.0f);
  Frame(0.25f);
  // Clearing first makes sure the next check sees only the message from the refused append.
  log.Clear();
  s.Append(tweens.ScaleTo(T(), {3, 3, 3}, 1.0f));  // the sequence has started
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has not started"));
  Sequence fresh = tweens.NewSequence();
  log.Clear();
  // Two separate refusals: a tween that has already started, and a sequence appended to itself.
  // The chain goes on after the first one, which gives two errors.
  fresh.Append(running).Append(fresh);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(fresh.Duration(), 0.0f);
  EXPECT_TRUE(running.IsPlaying());  // still on its own
}

TEST_F(TweenManagerTest, WarmTweenFramesAllocateNothing) {
  int completions = 0;
  // The callbacks capture a single pointer, small enough for the inline storage of std::function
  // in common standard libraries. A larger capture could allocate by itself and spoil the count.
  int* counter = &completions;
  auto round = [&] {
    for (int i = 0; i < 20; ++i) {
      tweens.ScaleTo(T(), {2, 2, 2}, 0.25f).OnComplete([counter] { ++*counter; });
      tweens.PunchScale(T(), {0.1f, 0.1f, 0.1f}, 0.25f, 2, 0.5f);
      tweens.DelayedCall(
          0.125f, [counter] { ++*counter; }, i % 2 == 0);
      Sequence s = tweens.NewSequence();
      s.Append(tweens.ScaleTo(T(), {1, 1, 1}, 0.125f)).AppendCallback([counter] { ++*counter; });
    }
    // Twenty frames of 1/32 s make 0.625 s, more than the longest tween of 0.25 s. The round ends
    // with nothing active, so the next one can reuse its records.
    for (int frame = 0; frame < 20; ++frame) Frame(1.0f / 32.0f);
  };
  round();  // grows the pool and the lists
  // Each of the 20 turns has three counted callbacks: the scale completion, the delayed call and
  // the sequence callback.
  ASSERT_EQ(completions, 60);
  testsupport::AllocationScope scope;
  // The same load as before, so the memory gained in the first round has to be enough.
  round();
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(completions, 120);
}

TEST(DefaultTweenManager, IsDrivenByTheWorldAndLetsGoOfItsTweensWithIt) {
  int calls = 0;
  {
    engine::World world;
    engine::Scene& scene = world.CreateScene("Start");
    engine::SceneObject& icon = scene.CreateObject("Icon");
    tween::ScaleTo(icon.GetTransform(), {2, 2, 2}, 0.5f).SetEase(Ease::Linear);
    tween::DelayedCall(
        0.25f, [&] { ++calls; }, true);
    // The frame of 0.5 s becomes 0.25 s of scaled time. The call uses unscaled time and is well
    // past its 0.25 s.
    engine::Time::SetTimeScale(0.5f);
    world.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(icon.GetTransform().LocalScale().x, 1.5f);  // scaled time: 0.25 s of 0.5
    EXPECT_EQ(calls, 1);
    tween::DelayedCall(10.0f, [&] { ++calls; });
    EXPECT_EQ(TweenManager::Default().ActiveCount(), 2u);
  }
  // The ten-second call was still waiting when the block ended, so it is the end of the world that
  // removed it.
  EXPECT_EQ(TweenManager::Default().ActiveCount(), 0u);
  {
    engine::World world;  // a later world drives new tweens again
    world.CreateScene("Start");
    // A delay of zero is due in the first frame whatever the time scale, so the value set earlier
    // plays no part here.
    tween::DelayedCall(0.0f, [&] { ++calls; });
    world.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(calls, 2);
  }
}

}  // namespace
}  // namespace tween

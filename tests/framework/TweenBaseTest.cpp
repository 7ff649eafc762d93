/*
 * Drives a recording tween frame by frame and checks the schedule TweenBase keeps: waiting out the
 * delay, advancing progress, turning or wrapping, finishing and calling back. The probe's hooks
 * log the progress values and count starts and inits, so tests can compare whole sequences. A
 * frame is 0.25 s unless a test asks for another step, which makes a one-second pass four frames
 * long. Two tests leave that pattern: one counts allocations over real members, the other asks
 * tweens without an owner for their progress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "framework/TweenBase.h"
#include "framework/TweenEuler.h"
#include "framework/TweenPosition.h"
#include "framework/TweenScale.h"
#include "framework/UITweenAlpha.h"
#include "framework/UITweenColor.h"
#include "framework/UITweenPosition.h"
#include "framework/UITweenSize.h"
#include "tests/framework/TweenTestWorld.h"
#include "tests/support/AllocCounter.h"

namespace TovikFrameWork {
namespace {

// Records what the base asks of a member, and shows the protected state.
class ProbeTween : public TweenBase {
 public:
  using TweenBase::CurDelay;
  using TweenBase::CurDuration;
  using TweenBase::IsOver;
  using TweenBase::IsPause;
  using TweenBase::IsPlaying;

  // One entry for each OnRun call, so the size is the number of frames that applied progress and
  // the last entry is the value applied most recently.
  std::vector<float> runs;
  // Raised by a start, through Play or through enabling with IsPlayOnActive; a tween that merely
  // advances leaves it at 0.
  int playings = 0;
  int inits = 0;

 protected:
  void OnRun(float progress) override { runs.push_back(progress); }
  void OnPlaying() override { ++playings; }
  void OnInit() override { ++inits; }
};

class TweenBaseTest : public tweentest::TweenWorld {
 protected:
  // The fields are filled in before the component joins its object, because joining enables it and
  // IsPlayOnActive is acted on at that moment. Set afterwards, the flag would miss the first
  // start.
  ProbeTween& Add(float duration, TweenModeType mode = TweenModeType::Once, float delay = 0.0f,
                  bool playOnActive = false) {
    auto probe = std::make_unique<ProbeTween>();
    probe->Duration = duration;
    probe->ModelType = mode;
    probe->Delay = delay;
    probe->IsPlayOnActive = playOnActive;
    auto& added = static_cast<ProbeTween&>(Make("Tweened").AddComponent(std::move(probe)));
    return added;
  }
};

// The fourth 0.25 s frame reaches 1.0 and finishes, calling FinishEvent before EditorFinishEvent.
// Further frames add neither a run nor a call until Play rewinds the tween.
TEST_F(TweenBaseTest, OnceRunsWithoutPlayThenFinishesAndCallsBackInOrderOnlyOnce) {
  ProbeTween& t = Add(1.0f);
  std::vector<std::string> calls;
  t.FinishEvent = [&] { calls.push_back("code"); };
  t.EditorFinishEvent.AddListener([&] { calls.push_back("editor"); });
  EXPECT_EQ(t.inits, 1);  // at creation

  Frames(4);
  EXPECT_EQ(t.runs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(t.playings, 0);  // never played: the start value was never applied
  EXPECT_TRUE(t.IsOver);
  EXPECT_FALSE(t.IsPlaying);
  EXPECT_EQ(calls, (std::vector<std::string>{"code", "editor"}));
  Frames(4);
  EXPECT_EQ(t.runs.size(), 4u);
  EXPECT_EQ(calls.size(), 2u);

  t.Play();  // a replay finishes again and calls back again
  Frames(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"code", "editor", "code", "editor"}));
}

TEST_F(TweenBaseTest, RepeatingModesTurnOrWrapAndNeverFinish) {
  struct Case {
    TweenModeType mode;
    std::vector<float> expected;  // progress of each 0.25 s frame
  };
  // Value 7 stands for a mode the base does not handle by name: progress climbs to 1.0 and is
  // applied there on each later frame, without a finish. PingPong shows each end once, so 1.0 is
  // followed by 0.75 and 0.0 by 0.25.
  const Case cases[] = {
      {TweenModeType::PingPong, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f}},
      // The frame that reaches the end shows it; the next one starts again at dt / Duration.
      {TweenModeType::Loop, {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f}},
      {static_cast<TweenModeType>(7), {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ProbeTween& t = Add(1.0f, c.mode);
    int finished = 0;
    t.FinishEvent = [&] { ++finished; };
    t.EditorFinishEvent.AddListener([&] { ++finished; });
    t.Play();
    Frames(static_cast<int>(c.expected.size()));
    EXPECT_EQ(t.runs, c.expected);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(t.IsOver);
    EXPECT_TRUE(t.IsPlaying);
    // The callbacks refer to this round's local counter, so the tween has to be gone before the
    // round ends; the extra frame lets the world carry out the destruction.
    world.Destroy(t.Owner());
    Frames(1);
  }
}

// With 0.125 s steps, four frames add up to the 0.5 s delay and apply nothing; the fifth is the
// first to advance. From there entry i is (i + 1) / 8 up to 1.0 at index 7, then falls by 1/8 a
// frame to 0.0 at index 15.
TEST_F(TweenBaseTest, DelayIsWaitedOncePerStartAndItsLastFrameDoesNotAdvance) {
  ProbeTween& t = Add(1.0f, TweenModeType::PingPong, 0.5f);
  t.Play();
  EXPECT_EQ(t.playings, 1);  // the start value goes on at once, before the delay
  Frames(4, 0.125f);
  EXPECT_TRUE(t.runs.empty());
  EXPECT_EQ(t.CurDelay, 0.5f);
  Frames(1, 0.125f);
  EXPECT_EQ(t.runs, std::vector<float>{0.125f});
  Frames(15, 0.125f);  // up, then turning at 1 and down to 0: no delay at the turns
  EXPECT_EQ(t.runs.size(), 16u);
  EXPECT_EQ(t.runs[7], 1.0f);
  EXPECT_EQ(t.runs[8], 0.875f);
  EXPECT_EQ(t.runs[15], 0.0f);

  // Stop freezes without applying; Play starts over, delay included.
  t.Stop();
  EXPECT_TRUE(t.IsPause);
  Frames(4, 0.125f);
  EXPECT_EQ(t.runs.size(), 16u);
  t.Play();
  EXPECT_EQ(t.playings, 2);
  EXPECT_EQ(t.CurDuration, 0.0f);
  Frames(4, 0.125f);
  EXPECT_EQ(t.runs.size(), 16u);
  Frames(1, 0.125f);
  EXPECT_EQ(t.runs.back(), 0.125f);
}

// 1/60 has no exact binary form, so the summed frames need not land on 0.5. The exact comparison
// with Delay therefore needs the counter to be held at Delay once reached, and a first run of just
// 1/60 shows that no excess is carried into the pass.
TEST_F(TweenBaseTest, AtSixtyFramesTheFrameThatCompletesTheDelayIsNotAPassFrame) {
  ProbeTween& t = Add(1.0f, TweenModeType::Once, 0.5f);
  t.Play();
  bool delayDonePreviousFrame = false;
  // The flag is taken before each frame, so after the loop it tells the state just ahead of the
  // frame that ran. The limit of 60 ends the loop even if the tween never advances.
  for (int frame = 0; frame < 60 && t.runs.empty(); ++frame) {
    delayDonePreviousFrame = t.CurDelay == t.Delay;
    world.RunFrame(1.0f / 60.0f);
  }
  ASSERT_EQ(t.runs.size(), 1u);
  EXPECT_TRUE(delayDonePreviousFrame);
  EXPECT_NEAR(t.runs[0], 1.0f / 60.0f, 1e-6f);
}

// The first frame is used up by the 0.25 s delay. With no length to advance through, the second
// applies 1.0 and finishes, and three more frames leave each callback at one call.
TEST_F(TweenBaseTest, ZeroDurationAppliesTheEndAndFinishesInTheFirstPassFrame) {
  ProbeTween& t = Add(0.0f, TweenModeType::Once, 0.25f);
  int code = 0;
  int editor = 0;
  t.FinishEvent = [&] { ++code; };
  t.EditorFinishEvent.AddListener([&] { ++editor; });
  Frames(1);
  EXPECT_TRUE(t.runs.empty());
  Frames(1);
  EXPECT_EQ(t.runs, std::vector<float>{1.0f});
  EXPECT_TRUE(t.IsOver);
  Frames(3);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(editor, 1);
}

// Unlike a zero duration, which ends on 1.0, a negative one ends on 0.0, so the value left behind
// is the one at the start of the curve.
TEST_F(TweenBaseTest, NegativeDurationFinishesAtProgressZero) {
  ProbeTween& t = Add(-1.0f);
  EXPECT_EQ(t.Progress(), 0.0f);
  Frames(1);
  EXPECT_EQ(t.runs, std::vector<float>{0.0f});
  EXPECT_TRUE(t.IsOver);
}

TEST_F(TweenBaseTest, IgnoreTimeScaleKeepsAdvancingWhenTheGameIsStopped) {
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    ProbeTween& t = Add(1.0f);
    t.IgnoreTimeScale = ignore;
    engine::Time::SetTimeScale(0.0f);
    Frames(2);
    if (ignore) {
      EXPECT_EQ(t.runs, (std::vector<float>{0.25f, 0.5f}));
    } else {
      // Steps run, but time stands, and a run that has not moved yet has not ended either.
      EXPECT_EQ(t.runs, (std::vector<float>{0.0f, 0.0f}));
      EXPECT_FALSE(t.IsOver);
    }
    // The scale belongs to engine::Time and not to this world, so it is put back before the next
    // round; otherwise later tests would start with time standing still.
    engine::Time::SetTimeScale(1.0f);
    world.Destroy(t.Owner());
    Frames(1);
  }
}

// Reset clears the delay counter and puts the duration counter where the current direction begins:
// 1.0 while reversed. It calls neither OnRun nor OnPlaying, so the reset itself applies nothing.
TEST_F(TweenBaseTest, ResetRewindsCountersOnlyAndReversedResetGoesToTheEnd) {
  ProbeTween& t = Add(1.0f, TweenModeType::PingPong, 0.25f);
  Frames(6);  // delay, then 1.0 reached at the 5th frame and turned; back to 0.75
  ASSERT_TRUE(t.IsReverse());
  const std::size_t runs = t.runs.size();
  t.Reset();
  EXPECT_EQ(t.CurDelay, 0.0f);
  EXPECT_EQ(t.CurDuration, 1.0f);
  EXPECT_TRUE(t.IsReverse());
  EXPECT_EQ(t.runs.size(), runs);
  EXPECT_EQ(t.playings, 0);
}

// Both tweens have run 0.5 s when they are switched off, one through its object and the other
// through the component. Coming back restarts the first, so its next frame gives 0.25, while the
// second keeps 0.5 and goes on to 0.75.
TEST_F(TweenBaseTest, PlayOnActiveRestartsOnEveryEnableAndPlainEnablingContinues) {
  ProbeTween& onActive = Add(1.0f, TweenModeType::Once, 0.0f, true);
  ProbeTween& plain = Add(1.0f);
  EXPECT_EQ(onActive.playings, 1);  // enabled at creation
  EXPECT_TRUE(onActive.IsPlaying);
  EXPECT_EQ(plain.playings, 0);
  Frames(2);
  onActive.Owner().SetActive(false);
  plain.SetEnabled(false);
  Frames(2);
  onActive.Owner().SetActive(true);
  plain.SetEnabled(true);
  EXPECT_EQ(onActive.playings, 2);
  EXPECT_EQ(onActive.CurDuration, 0.0f);
  EXPECT_EQ(plain.CurDuration, 0.5f);
  Frames(1);
  EXPECT_EQ(onActive.runs.back(), 0.25f);
  EXPECT_EQ(plain.runs.back(), 0.75f);
}

TEST_F(TweenBaseTest, InitRunsTheMemberHookAgain) {
  ProbeTween& t = Add(1.0f);
  t.Init();
  EXPECT_EQ(t.inits, 2);
}

// The assignment replaces the function object that is being run, so the base must keep the running
// one alive elsewhere and must not write it back over the new one. The first finish logs 1, and
// the two replays log 2.
TEST_F(TweenBaseTest, FinishEventMayReplaceItselfWhileItRuns) {
  ProbeTween& t = Add(0.25f);
  std::vector<int> calls;
  t.FinishEvent = [&] {
    calls.push_back(1);
    t.FinishEvent = [&] { calls.push_back(2); };  // the next user's callback
  };
  Frames(1);
  t.Play();
  Frames(1);
  t.Play();
  Frames(1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

// A callback that clears itself finishes once: only one the call left in place is put back.
TEST_F(TweenBaseTest, FinishEventThatClearsItselfStaysCleared) {
  ProbeTween& t = Add(0.25f);
  int calls = 0;
  t.FinishEvent = [&] {
    ++calls;
    t.FinishEvent = nullptr;
  };
  Frames(1);
  EXPECT_FALSE(t.FinishEvent);
  // A finish must also accept an empty FinishEvent: this second pass ends without a call.
  t.Play();
  Frames(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenBaseTest, FinishEventLeftInPlaceRunsOnEveryFinish) {
  ProbeTween& t = Add(0.25f);
  int calls = 0;
  bool seenSet = false;
  t.FinishEvent = [&] {
    ++calls;
    seenSet = static_cast<bool>(t.FinishEvent);  // still set, as far as the callback can tell
  };
  Frames(1);
  t.Play();
  Frames(1);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(seenSet);
}

// Every member on a UI object, turning, wrapping, and a Once run replayed from its finish event.
TEST_F(TweenBaseTest, WarmFramesOfEveryMemberAllocateNothing) {
  int finishes = 0;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& icon = Make("Icon");
    // The graphics go on before the tweens because UITweenAlpha gathers its list at creation.
    icon.AddComponent<engine::RectTransform>();
    icon.AddComponent<engine::UiImage>();
    icon.AddComponent<TweenPosition>().ModelType = TweenModeType::PingPong;
    icon.AddComponent<TweenEuler>().ModelType = TweenModeType::Loop;
    icon.AddComponent<UITweenAlpha>().ModelType = TweenModeType::PingPong;
    icon.AddComponent<UITweenColor>().ModelType = TweenModeType::Loop;
    icon.AddComponent<UITweenPosition>().ModelType = TweenModeType::PingPong;
    icon.AddComponent<UITweenSize>().ModelType = TweenModeType::Loop;
    auto& pop = icon.AddComponent<TweenScale>();
    pop.Duration = 0.5f;
    // The capture refers to the component itself, not to the loop's local name for it, so it stays
    // valid after the round ends.
    pop.FinishEvent = [&pop, &finishes] {
      ++finishes;
      pop.Play();
    };
    pop.EditorFinishEvent.AddListener([&finishes] { ++finishes; });
  }
  Frames(10);
  // Counting starts after ten frames, so one-off allocations of the first passes stay outside the
  // scope.
  testsupport::AllocationScope scope;
  Frames(40);
  EXPECT_EQ(scope.Count(), 0u);
  // Three icons with two callbacks each make six calls per round of finishes, so 25 rounds give
  // 150. EditorFinishEvent is still called although FinishEvent has already restarted the tween.
  EXPECT_EQ(finishes, 3 * 2 * 25);  // a pass every second frame: 5 in the warm-up, 20 measured
}

// These tweens have no owner and have not run, so Progress depends on Duration alone: a zero
// length counts as done, the others as not begun.
TEST(TweenBase, ProgressFollowsTheSignOfTheDuration) {
  struct Case {
    float duration;
    float expected;
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{2.0f, 0.0f}, Case{-3.0f, 0.0f}}) {
    ProbeTween t;
    t.Duration = c.duration;
    EXPECT_EQ(t.Progress(), c.expected) << c.duration;
  }
}

}  // namespace
}  // namespace TovikFrameWork

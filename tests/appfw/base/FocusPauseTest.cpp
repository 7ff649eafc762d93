/*
 * Checks that FocusPause stops the game while its window is out of use and then brings back what
 * the game had set itself. Set turns single reasons on and off, and the pause lasts as long as one
 * of them is on; meanwhile the time scale is 0 and the playing voices are paused. Frames go
 * through RunFrame, which advances the world and answers true, or leaves it alone and answers
 * false during a pause. The fixture supplies the world and the sound service, and a counter
 * component shows which frames got through.
 */
#include <gtest/gtest.h>

#include "appfw/base/FocusPause.h"
#include "appfw/base/Timer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "tests/appfw/sound/SoundFixture.h"

namespace {

using Reason = appfw::FocusPause::Reason;

constexpr const char* Wind = "Assets/Project/Audio/Music/wind.mp3";
constexpr const char* Click = "Assets/Project/Audio/UISounds/click.wav";

// Counts the three kinds of tick apart, since the number of fixed ticks need not match the number
// of frames.
struct FrameCounter final : engine::Component {
  int ticks = 0;
  int fixedTicks = 0;
  int lateTicks = 0;
  void Tick() override { ++ticks; }
  void FixedTick() override { ++fixedTicks; }
  void LateTick() override { ++lateTicks; }
};

class FocusPauseTest : public soundtest::SoundWorld {
 protected:
  // The counter belongs to the entry object, so the pointer must not be used once the world is
  // gone.
  void AddServices(engine::SceneObject& entry) override { m_counter = &entry.AddComponent<FrameCounter>(); }

  int PlayLooping(const char* asset, const char* group) {
    appfw::PlaySoundParams* params = appfw::PlaySoundParams::Create();
    // A looping sound does not run out by itself, so a short clip cannot end in the middle of a
    // test.
    params->Loop = true;
    return m_sound->PlaySound(asset, group, 0, params);
  }

  bool VoicePaused(int serialId) {
    const appfw::SoundAgent* agent = m_sound->FindSoundAgent(serialId);
    // A sound without an agent counts as not paused, so a false answer alone does not prove that
    // it is playing.
    return agent != nullptr && Recorder().IsPaused(agent->voice);
  }

  FrameCounter* m_counter = nullptr;
  appfw::FocusPause m_pause;
};

TEST_F(FocusPauseTest, PauseStopsTimeAndSoundAndResumeRestoresTheGamesOwnState) {
  const int music = PlayLooping(Wind, "Music");
  const int ui = PlayLooping(Click, "UISound");
  const int heldByGame = PlayLooping(Wind, "Music");
  WaitLoaded();
  // Paused by the game before the window's pause begins, so the resume has to tell this sound from
  // the two it paused itself.
  ASSERT_TRUE(m_sound->PauseSound(heldByGame));
  engine::Time::SetTimeScale(0.5f);

  m_pause.Set(Reason::FocusLost, true);
  EXPECT_TRUE(m_pause.Paused());
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(VoicePaused(music));
  EXPECT_TRUE(VoicePaused(ui));

  m_pause.Set(Reason::FocusLost, false);
  EXPECT_FALSE(m_pause.Paused());
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f) << "the scale before the pause comes back, not 1";
  EXPECT_FALSE(VoicePaused(music));
  EXPECT_FALSE(VoicePaused(ui));
  EXPECT_TRUE(VoicePaused(heldByGame)) << "a sound the game paused itself was resumed by the window";
}

TEST_F(FocusPauseTest, NothingAdvancesWhilePausedAndEverythingGoesOnAfterwards) {
  Frames(2);
  bool scaledFired = false;
  bool unscaledFired = false;
  appfw::Timer::Once(0.1f, [&] { scaledFired = true; });
  appfw::Timer::Once(
      0.1f, [&] { unscaledFired = true; }, true);
  // The counters and clocks are noted after the timers are set, and the checks during the pause
  // ask for exactly these values.
  const int ticks = m_counter->ticks;
  const int fixedTicks = m_counter->fixedTicks;
  const std::int64_t frame = engine::Time::FrameCount();
  const double unscaled = engine::Time::UnscaledTimeSinceStart();
  const double scaled = engine::Time::TimeSinceStart();

  m_pause.Set(Reason::Background, true);
  for (int i = 0; i < 120; ++i) EXPECT_FALSE(m_pause.RunFrame(*m_world, soundtest::Frame));
  EXPECT_EQ(m_counter->ticks, ticks);
  EXPECT_EQ(m_counter->fixedTicks, fixedTicks);
  // Late ticks are compared with the tick count because the two go in step, one of each a frame.
  EXPECT_EQ(m_counter->lateTicks, ticks);
  EXPECT_EQ(engine::Time::FrameCount(), frame);
  EXPECT_EQ(engine::Time::UnscaledTimeSinceStart(), unscaled);
  EXPECT_EQ(engine::Time::TimeSinceStart(), scaled);
  EXPECT_FALSE(scaledFired);
  EXPECT_FALSE(unscaledFired) << "an unscaled delayed call ran on behind the pause";

  m_pause.Set(Reason::Background, false);
  // The 30 frames have to add up to more than the 0.1 seconds of both timers, or the last two
  // checks would fail.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(m_pause.RunFrame(*m_world, soundtest::Frame));
  EXPECT_EQ(m_counter->ticks, ticks + 30);
  // How many fixed steps fit into 30 frames depends on the frame length, so this asks just for
  // more than before.
  EXPECT_GT(m_counter->fixedTicks, fixedTicks);
  EXPECT_TRUE(scaledFired);
  EXPECT_TRUE(unscaledFired);
}

TEST_F(FocusPauseTest, ResumesOnlyWhenTheLastReasonClears) {
  engine::Time::SetTimeScale(0.75f);
  struct Step {
    Reason reason;
    bool active;
    bool pausedAfter;
  };
  // Focus coming back to a window that is still minimised keeps the pause; a repeated reason
  // does not save the paused scale of 0 over the game's own.
  const Step steps[] = {
      {Reason::FocusLost, true, true},  {Reason::FocusLost, true, true},    {Reason::Minimised, true, true},
      {Reason::FocusLost, false, true}, {Reason::Minimised, false, false},  {Reason::Minimised, false, false},
      {Reason::Background, true, true}, {Reason::Background, false, false},
  };
  int index = 0;
  for (const Step& step : steps) {
    // After the third step two reasons are on, so clearing FocusLost leaves Minimised and a scale
    // of 0; clearing Minimised brings 0.75 back, and clearing it again changes nothing.
    m_pause.Set(step.reason, step.active);
    EXPECT_EQ(m_pause.Paused(), step.pausedAfter) << "step " << index;
    EXPECT_EQ(engine::Time::TimeScale(), step.pausedAfter ? 0.0f : 0.75f) << "step " << index;
    ++index;
  }
}

TEST_F(FocusPauseTest, ASoundThatEndedOrAServiceThatWentAwayDuringThePauseIsNoFault) {
  const int music = PlayLooping(Wind, "Music");
  WaitLoaded();
  m_pause.Set(Reason::FocusLost, true);
  // The sound was playing when the pause began and is gone before it ends, so the resume has to do
  // without it and log no error.
  ASSERT_TRUE(m_sound->StopSound(music));
  engine::LogCapture log;
  m_pause.Set(Reason::FocusLost, false);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

  m_pause.Set(Reason::FocusLost, true);
  m_world.reset();  // the sound service is gone with its world
  // No sound service exists at this point; a pointer to it kept from the start of the pause would
  // dangle.
  m_pause.Set(Reason::FocusLost, false);
  EXPECT_FALSE(m_pause.Paused());
}

}  // namespace

/*
 * Drives WindowEvents with made-up SDL events and checks what comes out in the pause, the time
 * scale and the input. The helpers put events in SDL's queue; Pump handles them, answers false
 * once the window is closed, and passes pointers, keys and size changes on to engine::Input.
 * Presses and steering are read after Input::BeginFrame, which turns what has arrived into the
 * state of the current frame. New presses during a pause are dropped, and losing the focus lets go
 * of what was held.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/WindowEvents.h"
#include "appfw/base/FocusPause.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"

namespace {

// SDL_PushEvent copies the event into the queue, so the local one may end with the helper. Fields
// not set here stay zero from the braces.
void PushWindow(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = data1;
  e.window.data2 = data2;
  SDL_PushEvent(&e);
}

void PushType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

void PushLeftButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::Reset();
    engine::Input::Reset();
    // Polls once before the test pushes anything, so that events already waiting in the
    // process-wide queue are not taken for the test's own.
    m_pump.Poll();
    m_pump.SetViewSize(540, 960, 540, 960);
    m_events.SetDrawableHeight(960);
  }
  void TearDown() override {
    engine::Time::Reset();
    engine::Input::Reset();
  }

  engine::EventPump m_pump;
  appfw::FocusPause m_pause;
  // Declared last, because members are built in this order and it is given the other two.
  Brindle::WindowEvents m_events{m_pump, m_pause};
};

TEST_F(WindowEventsTest, FocusMinimiseAndBackgroundEventsPauseAndResumeTheGame) {
  // Half speed, not 1, shows whether a resume restores the game's own scale or just sets the
  // normal one.
  engine::Time::SetTimeScale(0.5f);
  struct Step {
    void (*push)();
    bool pausedAfter;
  };
  const Step steps[] = {
      {[] { PushWindow(SDL_WINDOWEVENT_FOCUS_LOST); }, true},
      {[] { PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
      {[] { PushWindow(SDL_WINDOWEVENT_MINIMIZED); }, true},
      {[] { PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},  // still minimised
      {[] { PushWindow(SDL_WINDOWEVENT_RESTORED); }, false},
      {[] { PushType(SDL_APP_WILLENTERBACKGROUND); }, true},
      {[] { PushType(SDL_APP_DIDENTERFOREGROUND); }, false},
  };
  int index = 0;
  for (const Step& step : steps) {
    step.push();
    // One event is pushed for each pump, so a step's effect is seen alone.
    EXPECT_TRUE(m_events.Pump());
    EXPECT_EQ(m_pause.Paused(), step.pausedAfter) << "step " << index;
    EXPECT_EQ(engine::Time::TimeScale(), step.pausedAfter ? 0.0f : 0.5f) << "step " << index;
    ++index;
  }
}

TEST_F(WindowEventsTest, PointersReachTheInputAndOneHeldWhenFocusGoesIsReleased) {
  PushLeftButton(SDL_MOUSEBUTTONDOWN, 100, 200);
  ASSERT_TRUE(m_events.Pump());
  engine::Input::BeginFrame();
  EXPECT_TRUE(engine::Input::PressedThisFrame());
  EXPECT_FLOAT_EQ(engine::Input::Position().x, 100.0f);
  // Turned over with the view height set in SetUp: 960 - 200 = 760.
  EXPECT_FLOAT_EQ(engine::Input::Position().y, 760.0f) << "the input counts y from the bottom";

  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushLeftButton(SDL_MOUSEBUTTONDOWN, 300, 300);  // while paused: not the game's
  ASSERT_TRUE(m_events.Pump());
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(m_events.Pump());
  // No button-up event was pushed, so the release seen here comes from the loss of focus. It is
  // read in the first frame after the pause and must not get lost in between.
  engine::Input::BeginFrame();
  EXPECT_TRUE(engine::Input::ReleasedThisFrame());
  EXPECT_FALSE(engine::Input::IsHeld()) << "the finger that left with the focus still steers";
  EXPECT_FALSE(engine::Input::PressedThisFrame());
  EXPECT_TRUE(m_events.HeldPointers().empty());
}

TEST_F(WindowEventsTest, SteeringKeysReachTheInputAndOneHeldWhenFocusGoesIsReleased) {
  PushKey(SDL_KEYDOWN, SDLK_a);
  ASSERT_TRUE(m_events.Pump());
  engine::Input::BeginFrame();
  EXPECT_EQ(engine::Input::SteerAxis(), -1);

  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushKey(SDL_KEYDOWN, SDLK_RIGHT);  // while paused: not the game's
  ASSERT_TRUE(m_events.Pump());
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(m_events.Pump());
  engine::Input::BeginFrame();
  // 0 shows both that the A key was let go and that the right arrow from the pause did not count.
  EXPECT_EQ(engine::Input::SteerAxis(), 0) << "a key that was let go elsewhere still steers";
  EXPECT_TRUE(engine::Input::SteerReleasedThisFrame());
}

TEST_F(WindowEventsTest, AResizeSetsTheScreenSizeAnUncoveringAsksForARedrawAndAQuitEndsTheLoop) {
  PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 720, 1280);
  EXPECT_TRUE(m_events.Pump());
  EXPECT_EQ(engine::Input::ScreenWidth(), 720);
  EXPECT_EQ(engine::Input::ScreenHeight(), 1280);
  PushLeftButton(SDL_MOUSEBUTTONDOWN, 10, 280);
  EXPECT_TRUE(m_events.Pump());
  engine::Input::BeginFrame();
  // 1280 - 280 = 1000; the old height of 960 would have given 680.
  EXPECT_FLOAT_EQ(engine::Input::Position().y, 1000.0f) << "turned over with the new height";

  // The resize and the click above must not have asked for a redraw.
  EXPECT_FALSE(m_events.TakeExposed());
  PushWindow(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_TRUE(m_events.Pump());
  EXPECT_TRUE(m_events.TakeExposed());
  EXPECT_FALSE(m_events.TakeExposed()) << "one uncovering is one redraw";

  PushWindow(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(m_events.Pump());
}

}  // namespace

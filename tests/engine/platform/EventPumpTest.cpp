/*
 * Pushes hand-made SDL events into SDL's own queue and checks the list that EventPump::Poll turns
 * them into. The Push helpers fill in what a test needs and leave the other fields zero. A test
 * pushes its whole sequence first, polls once and then compares kinds, order and payload, because
 * a second Poll has nothing left to deliver. The fixture drains the queue before each test and
 * sets a view with two drawable pixels to the unit, on which the expected coordinates rest.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/EventPump.h"

namespace {

using engine::PlatformEvent;
using engine::PlatformEventKind;
using engine::PointerSource;

// The window id stays 0, which SDL gives to no window; the size check on the resize event relies
// on that.
void PushWindow(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = data1;
  e.window.data2 = data2;
  SDL_PushEvent(&e);
}

// Positions are whole window units here, not drawable pixels. The default `which` of 0 stands for
// an ordinary mouse; SDL_TOUCH_MOUSEID marks a click that SDL made up from a touch.
void PushButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse's units. The
// default touch id of 1 only has to differ from SDL_MOUSE_TOUCHID.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

// A nonzero `repeat` marks a press that comes from holding the key down.
void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  SDL_PushEvent(&e);
}

void PushType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

class EventPumpTest : public ::testing::Test {
 protected:
  // SDL's queue is shared by the whole process, so without this first poll a test could find
  // events it never pushed.
  void SetUp() override {
    m_pump.Poll();  // whatever the subsystem queued on start
    // A window of 540 × 960 units drawn at twice the density.
    m_pump.SetViewSize(540, 960, 1080, 1920);
  }
  engine::EventPump m_pump;
};

// Eleven events go in and ten come out, in the order they were pushed. Quitting the application
// and closing the window both become Quit.
TEST_F(EventPumpTest, WindowAndApplicationEventsAreTranslated) {
  PushType(SDL_QUIT);
  PushWindow(SDL_WINDOWEVENT_CLOSE);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  PushType(SDL_APP_WILLENTERBACKGROUND);
  PushType(SDL_APP_DIDENTERFOREGROUND);
  PushWindow(SDL_WINDOWEVENT_EXPOSED);
  PushWindow(SDL_WINDOWEVENT_MOVED, 5, 5);  // of no use to the game: dropped
  PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800);

  const std::vector<PlatformEvent> events = m_pump.Poll();
  const std::vector<PlatformEventKind> expected = {
      PlatformEventKind::Quit,
      PlatformEventKind::Quit,
      PlatformEventKind::FocusLost,
      PlatformEventKind::FocusGained,
      PlatformEventKind::Minimised,
      PlatformEventKind::Restored,
      PlatformEventKind::EnteringBackground,
      PlatformEventKind::EnteredForeground,
      PlatformEventKind::Exposed,
      PlatformEventKind::Resized,
  };
  // An assertion rather than an expectation: with too few events the loop below would index past
  // the end.
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(events[i].kind, expected[i]) << "event " << i;
  // No window behind the event: the drawable is taken to be the window's size.
  EXPECT_EQ(events.back().width, 600);
  EXPECT_EQ(events.back().height, 800);
  EXPECT_TRUE(m_pump.Poll().empty()) << "events were delivered twice";
}

// Of five events the right button and the touch-made release are dropped. The rest are scaled by
// 1080 / 540 = 2, so a press at (100, 200) arrives at (200, 400) and the release at (120, 220) at
// (240, 440).
TEST_F(EventPumpTest, OnlyTheLeftButtonAndRealMouseEventsMakePointerEventsInDrawablePixels) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 3, SDL_TOUCH_MOUSEID);  // made up from a touch
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 110;
  motion.motion.y = 210;
  SDL_PushEvent(&motion);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220);

  const std::vector<PlatformEvent> events = m_pump.Poll();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, PlatformEventKind::PointerDown);
  EXPECT_EQ(events[1].kind, PlatformEventKind::PointerMove);
  EXPECT_EQ(events[2].kind, PlatformEventKind::PointerUp);
  EXPECT_EQ(events[0].source, PointerSource::Mouse);
  // The mouse holds pointer id 0, which is why a finger must never come out with that id.
  EXPECT_EQ(events[0].pointerId, 0);
  EXPECT_FLOAT_EQ(events[0].x, 200.0f);
  EXPECT_FLOAT_EQ(events[0].y, 400.0f);
  EXPECT_FLOAT_EQ(events[2].x, 240.0f);
  EXPECT_FLOAT_EQ(events[2].y, 440.0f);
}

// Fractions are multiplied by the drawable size: (0.5, 0.25) gives 0.5 × 1080 = 540 and 0.25 ×
// 1920 = 480, and the move to 0.75 gives x = 810.
TEST_F(EventPumpTest, FingersComeInDrawablePixelsEachWithAnIdOtherThanTheMouses) {
  PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 0, 0.1f, 0.1f);
  PushFinger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
  PushFinger(SDL_FINGERDOWN, 9, 0.3f, 0.3f, SDL_MOUSE_TOUCHID);  // made up from a mouse click
  PushFinger(SDL_FINGERUP, 7, 1.0f, 1.0f);

  const std::vector<PlatformEvent> events = m_pump.Poll();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, PlatformEventKind::PointerDown);
  EXPECT_EQ(events[0].source, PointerSource::Touch);
  EXPECT_EQ(events[0].pointerId, 7);
  EXPECT_FLOAT_EQ(events[0].x, 540.0f);
  EXPECT_FLOAT_EQ(events[0].y, 480.0f);
  EXPECT_EQ(events[1].kind, PlatformEventKind::PointerDown);
  // Only the clash with the mouse is ruled out; which id finger 0 gets instead is left open.
  EXPECT_NE(events[1].pointerId, 0) << "a finger numbered 0 would pass for the mouse";
  EXPECT_EQ(events[2].kind, PlatformEventKind::PointerMove);
  EXPECT_FLOAT_EQ(events[2].x, 810.0f);
  EXPECT_EQ(events[3].kind, PlatformEventKind::PointerUp);
  EXPECT_EQ(events[3].pointerId, 7);
  EXPECT_FLOAT_EQ(events[3].y, 1920.0f);
}

// Seven events give five: the repeat and the space bar are dropped. The release of A is reported
// although no press came before it, so the pump does not pair the two.
TEST_F(EventPumpTest, TheSteeringKeysComeAsPressesAndReleasesWithoutRepeats) {
  PushKey(SDL_KEYDOWN, SDLK_LEFT);
  PushKey(SDL_KEYDOWN, SDLK_LEFT, 1);  // held: the platform repeats it
  PushKey(SDL_KEYDOWN, SDLK_SPACE);    // not a key the game reads
  PushKey(SDL_KEYDOWN, SDLK_d);
  PushKey(SDL_KEYUP, SDLK_LEFT);
  PushKey(SDL_KEYUP, SDLK_a);
  PushKey(SDL_KEYDOWN, SDLK_RIGHT);

  const std::vector<PlatformEvent> events = m_pump.Poll();
  const std::vector<std::pair<PlatformEventKind, engine::Key>> expected = {
      {PlatformEventKind::KeyDown, engine::Key::Left},  {PlatformEventKind::KeyDown, engine::Key::D},
      {PlatformEventKind::KeyUp, engine::Key::Left},    {PlatformEventKind::KeyUp, engine::Key::A},
      {PlatformEventKind::KeyDown, engine::Key::Right},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].first) << "event " << i;
    EXPECT_EQ(events[i].key, expected[i].second) << "event " << i;
  }
}

}  // namespace

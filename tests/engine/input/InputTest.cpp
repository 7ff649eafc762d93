/*
 * Injects pointer and key events and checks what the static input state reports once a frame
 * begins. Events injected between two frames are taken in together by the next frame start, which
 * sets the held state, the one-frame flags and the ordered sample list. The first test runs this
 * through a world and an input system, while the others start frames directly. Screen size and the
 * flip from top-left coordinates are checked as well.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"

namespace {

using engine::Input;
using engine::PointerEventKind;
using engine::Vec2;

// Clears the static input state before and after each test, so that no held pointer, key or
// position carries over.
class InputTest : public ::testing::Test {
 protected:
  InputTest() { Input::Reset(); }
  ~InputTest() override { Input::Reset(); }
};

TEST_F(InputTest, PressedAndReleasedLastExactlyOneFrame) {
  engine::World world;
  engine::InputSystem system;
  world.AddSystem(system);

  Input::InjectPointerDown({100, 200});
  world.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(Input::PressedThisFrame());
  EXPECT_TRUE(Input::IsHeld());
  EXPECT_FALSE(Input::ReleasedThisFrame());
  EXPECT_EQ(Input::Position(), (Vec2{100, 200}));

  Input::InjectPointerMove({150, 200});
  world.RunFrame(1.0f / 60.0f);
  // The press flag goes with the next frame even though the pointer is still down; only the held
  // state carries on.
  EXPECT_FALSE(Input::PressedThisFrame());
  EXPECT_TRUE(Input::IsHeld());
  EXPECT_EQ(Input::Position().x, 150.0f);

  Input::InjectPointerUp({160, 200});
  world.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(Input::ReleasedThisFrame());
  EXPECT_FALSE(Input::IsHeld());
  // A frame without any events is enough to clear the release flag.
  world.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(Input::ReleasedThisFrame());
  EXPECT_EQ(Input::Position().x, 160.0f);  // the last known place stays
  world.RemoveSystem(system);
}

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesAreBothSeen) {
  Input::InjectPointerDown({10, 10});
  Input::InjectPointerMove({20, 10});
  Input::InjectPointerUp({30, 10});
  // All three events fall into this one frame.
  Input::BeginFrame();
  EXPECT_TRUE(Input::PressedThisFrame());
  EXPECT_TRUE(Input::ReleasedThisFrame());
  // The held state is the one after the last event, so code that polls it alone would miss this
  // tap. The two flags and the samples still show it.
  EXPECT_FALSE(Input::IsHeld());
  const auto samples = Input::FrameSamples();
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0].kind, PointerEventKind::Down);
  EXPECT_EQ(samples[2].kind, PointerEventKind::Up);
  EXPECT_EQ(samples[2].position.x, 30.0f);
  Input::BeginFrame();
  EXPECT_TRUE(Input::FrameSamples().empty());
}

TEST_F(InputTest, OnlyTheFirstTouchIsThePrimaryPointer) {
  Input::InjectPointerDown({100, 100}, 7);
  Input::InjectPointerDown({900, 900}, 8);  // a second finger
  Input::InjectPointerMove({950, 900}, 8);
  Input::InjectPointerMove({120, 100}, 7);
  Input::BeginFrame();
  EXPECT_EQ(Input::Position(), (Vec2{120, 100}));
  // Four events were injected, but the two of finger 8 are left out, which leaves the press and
  // the move of finger 7.
  EXPECT_EQ(Input::FrameSamples().size(), 2u);

  Input::InjectPointerUp({950, 900}, 8);  // the other finger lifting changes nothing
  Input::BeginFrame();
  EXPECT_TRUE(Input::IsHeld());
  EXPECT_FALSE(Input::ReleasedThisFrame());

  Input::InjectPointerUp({130, 100}, 7);
  Input::InjectPointerMove({500, 500}, 7);  // a lifted finger has no position
  Input::BeginFrame();
  EXPECT_TRUE(Input::ReleasedThisFrame());
  EXPECT_EQ(Input::Position(), (Vec2{130, 100}));

  // Without a pointer id the move counts even though nothing is pressed, unlike the move of the
  // lifted finger above.
  Input::InjectPointerMove({300, 300});  // the mouse hovers
  Input::BeginFrame();
  EXPECT_EQ(Input::Position(), (Vec2{300, 300}));
  EXPECT_FALSE(Input::IsHeld());
}

TEST_F(InputTest, ScreenSizeAndTopLeftPositions) {
  EXPECT_EQ(Input::ScreenWidth(), 1080);
  EXPECT_EQ(Input::ScreenHeight(), 1920);
  // Sizes below 1 are raised to 1, so code that divides by the screen size never meets a zero or
  // negative one.
  Input::SetScreenSize(0, -5);
  EXPECT_EQ(Input::ScreenWidth(), 1);
  EXPECT_EQ(Input::ScreenHeight(), 1);
  // Only y changes, to height minus y: 960 - 0 = 960 here and 960 - 900 = 60 below.
  EXPECT_EQ(Input::FromTopLeft({10, 0}, 960), (Vec2{10, 960}));
  EXPECT_EQ(Input::FromTopLeft({10, 900}, 960), (Vec2{10, 60}));
}

TEST_F(InputTest, SteeringKeysGiveADirectionAndTheirLastReleaseIsSeenForOneFrame) {
  using engine::Key;
  struct Step {
    std::vector<std::pair<Key, bool>> keys;  // injected before the frame: key, down
    // Expected after the frame: -1 for left, 1 for right, 0 for neither or both.
    int axis;
    bool released;
  };
  // The rows are one continuous history: keys stay down from row to row, so moving or removing a
  // row changes what the later ones mean. A release is expected only when the last held steering
  // key goes up, not when the direction changes, as when A is let go while D is still down.
  const std::vector<Step> steps = {
      {{{Key::Left, true}}, -1, false},
      {{{Key::A, true}}, -1, false},      // two keys of one side
      {{{Key::Left, false}}, -1, false},  // A still holds
      {{{Key::D, true}}, 0, false},       // both sides: no direction
      {{{Key::A, false}}, 1, false},
      {{{Key::D, false}, {Key::Right, true}}, 1, false},  // handed over in one frame
      {{{Key::Right, false}}, 0, true},
      {{}, 0, false},
      {{{Key::D, true}, {Key::D, false}}, 0, true},  // pressed and released between two frames
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Keys are injected in the order listed, which is what makes the last row a press followed by
    // a release.
    for (const auto& [key, down] : steps[i].keys) down ? Input::InjectKeyDown(key) : Input::InjectKeyUp(key);
    Input::BeginFrame();
    EXPECT_EQ(Input::SteerAxis(), steps[i].axis) << "step " << i;
    EXPECT_EQ(Input::SteerReleasedThisFrame(), steps[i].released) << "step " << i;
  }

  // Right and A cancel out, so the axis is 0 before and after the keys go up. The release must
  // still be reported, because it depends on held keys and not on the axis.
  Input::InjectKeyDown(Key::Right);
  Input::InjectKeyDown(Key::A);
  Input::BeginFrame();
  Input::InjectAllKeysUp();
  Input::BeginFrame();
  EXPECT_EQ(Input::SteerAxis(), 0);
  EXPECT_TRUE(Input::SteerReleasedThisFrame());
}

}  // namespace

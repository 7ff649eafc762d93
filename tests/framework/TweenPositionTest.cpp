/*
 * Checks that TweenPosition writes the local or the world position as its flag says, and how
 * starting and stopping affect the object. Play applies Source immediately, frames then use up the
 * delay and blend towards Target, and Stop leaves the object where it is.
 */
#include <gtest/gtest.h>

#include "framework/TweenPosition.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

using engine::Vec3;

class TweenPositionTest : public tweentest::TweenWorld {};

TEST_F(TweenPositionTest, MovesTheLocalOrTheWorldPositionAndPlayPutsItOnSourceAtOnce) {
  for (bool worldSpace : {false, true}) {
    SCOPED_TRACE(worldSpace);
    engine::SceneObject& parent = Make("Rig");
    // The parent's offset of 10 keeps the two spaces apart: a local x of 0 is a world x of 10, so
    // writing to the wrong one shows.
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    engine::SceneObject& view = parent.CreateChild("View");
    auto& t = view.AddComponent<TweenPosition>();
    t.IsWorldSpace = worldSpace;
    t.Source = {0, 1, 0};
    t.Target = {0, 1, 4};
    t.Duration = 1.0f;
    t.Delay = 0.5f;
    t.Play();
    const Vec3 atSource = worldSpace ? view.GetTransform().Position() : view.GetTransform().LocalPosition();
    EXPECT_EQ(atSource, (Vec3{0, 1, 0}));  // applied before the delay has passed
    Frames(2);
    // The two frames before this used up the 0.5 s delay; these two cover half the pass, taking z
    // from 0 to 2.
    Frames(2);
    const Vec3 half = worldSpace ? view.GetTransform().Position() : view.GetTransform().LocalPosition();
    EXPECT_NEAR(half.z, 2.0f, 1e-5f);
    EXPECT_NEAR(half.x, 0.0f, 1e-5f);
    EXPECT_NEAR(view.GetTransform().Position().x, worldSpace ? 0.0f : 10.0f, 1e-5f);
  }
}

TEST_F(TweenPositionTest, StopFreezesAndReplayJumpsBackToSource) {
  engine::SceneObject& view = Make("View");
  auto& t = view.AddComponent<TweenPosition>();
  t.Source = {0, 0, 0};
  t.Target = {8, 0, 0};
  t.Duration = 1.0f;
  t.ModelType = TweenModeType::PingPong;
  t.Play();
  Frames(2);
  t.Stop();
  // Had it gone on, three more frames would have turned at 8 and come back to 6, so 4 shows a real
  // stop.
  Frames(3);
  EXPECT_EQ(view.GetTransform().LocalPosition(), (Vec3{4, 0, 0}));
  t.Play();
  EXPECT_EQ(view.GetTransform().LocalPosition(), Vec3::Zero());
}

}  // namespace
}  // namespace TovikFrameWork

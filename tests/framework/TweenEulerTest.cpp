/*
 * Checks how TweenEuler turns an object, first in local space and then in world space below a
 * rotated parent. Each test sets the two ends, pumps 0.25 s frames and reads the angles back from
 * the transform.
 */
#include <gtest/gtest.h>

#include "framework/TweenEuler.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

class TweenEulerTest : public tweentest::TweenWorld {};

// Two frames are half of the one-second pass, and half of 300 is 150. The short way round would go
// to -60 and stand at -30 here.
TEST_F(TweenEulerTest, BlendsTheAnglesAsPlainNumbersNotTheShortWayRound) {
  engine::SceneObject& body = Make("Body");
  auto& t = body.AddComponent<TweenEuler>();
  t.Source = {0, 0, 0};
  t.Target = {0, 300, 0};
  t.Duration = 1.0f;
  Frames(2);
  EXPECT_NEAR(body.GetTransform().LocalEulerAngles().y, 150.0f, 1e-3f);  // not through -30
}

// The parent adds 90 degrees, so a world angle of 40 needs a local one of 40 - 90 = -50, which the
// transform reports as 310.
TEST_F(TweenEulerTest, WorldSpaceSetsTheWorldAnglesUnderATurnedParent) {
  engine::SceneObject& parent = Make("Turned");
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  engine::SceneObject& body = parent.CreateChild("Body");
  auto& t = body.AddComponent<TweenEuler>();
  t.IsWorldSpace = true;
  t.Source = {0, 0, 0};
  t.Target = {0, 40, 0};
  t.Duration = 0.5f;
  Frames(2);
  EXPECT_NEAR(body.GetTransform().EulerAngles().y, 40.0f, 1e-3f);
  EXPECT_NEAR(body.GetTransform().LocalEulerAngles().y, 310.0f, 1e-3f);
}

}  // namespace
}  // namespace TovikFrameWork

/*
 * Checks local and world poses on small object trees that belong to no world or scene. Most tests
 * start from Chain, a parent with a known offset, turn and scale and one child, so expected values
 * can be worked out by hand. Results are compared within a tolerance because they pass through
 * float rotations.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Transform, EulerAnglesYawThenPitchThenRoll) {
  SceneObject object;
  object.GetTransform().SetLocalEulerAngles({30, 45, 10});
  // The rightmost factor acts on a vector first: roll 10 about forward, then pitch 30 about right,
  // then yaw 45 about up.
  const Quat expected = Quat::AngleAxis(45, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                        Quat::AngleAxis(10, Vec3::Forward());
  // Compares rotated axes rather than quaternions, since q and -q are the same rotation.
  for (const Vec3& v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
    ExpectNear(object.GetTransform().LocalRotation() * v, expected * v);
  }
  ExpectNear(object.GetTransform().LocalEulerAngles(), {30, 45, 10}, 1e-3f);
}

// Parent at (1, 2, 3), turned 90° about y (its +x points to world −z), scaled by 2.
struct Chain {
  SceneObject parent{"Parent"};
  SceneObject& child = parent.CreateChild("Child");
  Chain() {
    parent.GetTransform().SetLocalPosition({1, 2, 3});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({1, 0, 0});
  }
};

TEST(Transform, WorldPoseFollowsTheParentChain) {
  Chain chain;
  engine::Transform& t = chain.child.GetTransform();
  // Local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2), then moved by (1, 2, 3).
  ExpectNear(t.Position(), {1, 2, 1});
  ExpectNear(t.Forward(), {1, 0, 0});
  ExpectNear(t.LossyScale(), {2, 2, 2});
  ExpectNear(t.TransformPoint({0, 0, 1}), {3, 2, 1});
  ExpectNear(t.InverseTransformPoint({3, 2, 1}), {0, 0, 1});
  // Directions ignore scale, so the length stays 1, while the point above moved by 2.
  ExpectNear(t.TransformDirection({0, 0, 1}), {1, 0, 0});

  t.SetPosition({5, 2, 3});
  // The world offset from the parent is (4, 0, 0); turned back it is (0, 0, 4), and halved by the
  // scale (0, 0, 2).
  ExpectNear(t.LocalPosition(), {0, 0, 2});
  t.SetEulerAngles({0, 0, 0});
  ExpectNear(t.Forward(), {0, 0, 1});
  // Cancelling the parent's 90° takes -90°, which is reported as 270.
  ExpectNear(t.LocalEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(Transform, InverseUndoesNonUniformScale) {
  Chain chain;
  // With unequal scale, turning and scaling cannot be swapped, so the inverse must undo them in
  // exact reverse order.
  chain.parent.GetTransform().SetLocalScale({1, 3, 0.5f});
  chain.child.GetTransform().SetLocalEulerAngles({20, 10, 5});
  const Vec3 p{0.3f, -2, 7};
  ExpectNear(chain.child.GetTransform().InverseTransformPoint(chain.child.GetTransform().TransformPoint(p)),
             p);
}

TEST(Transform, LookAtTurnsForwardToTheTarget) {
  Chain chain;
  engine::Transform& t = chain.child.GetTransform();
  // The child stands at (1, 2, 1), so this target is straight up. Roll is then ambiguous, and only
  // Forward is checked.
  t.LookAt({1, 5, 1});
  ExpectNear(t.Forward(), {0, 1, 0});
  t.LookAt({11, 2, 1});
  ExpectNear(t.Forward(), {1, 0, 0});
  ExpectNear(t.Up(), {0, 1, 0});
  t.LookAt(t.Position());  // no direction: the rotation stays
  ExpectNear(t.Forward(), {1, 0, 0});
}

TEST(Transform, VersionCountsLocalChangesAndMoves) {
  Chain chain;
  engine::Transform& t = chain.child.GetTransform();
  auto version = t.Version();
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalEulerAngles({0, 1, 0});
  t.SetLocalScale({1, 1, 1});
  t.SetPosition({0, 0, 0});
  // Each setter adds exactly one, even SetLocalScale, which repeats the scale the child already
  // had.
  EXPECT_EQ(t.Version(), version + 4);
  version = t.Version();
  chain.child.SetParent(&chain.parent.CreateChild("Sibling"), false);
  EXPECT_GT(t.Version(), version) << "a new parent changes the world pose";
}

}  // namespace

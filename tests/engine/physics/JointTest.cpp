/*
 * Builds jointed figures and checks that their joints hold, let go and come back as bodies change.
 * The figure helper makes a spine with two-segment limbs and measures how far joined points have
 * drifted apart. Tests take the reference points after the first step, run on under gravity and
 * measure again. The last test loads a figure from a template and checks that copies are joined
 * within themselves.
 */
#include <gtest/gtest.h>

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using engine::CharacterJoint;
using engine::SceneObject;
using engine::Vec3;
using physicstest::Motion;
using physicstest::PhysicsScene;

// A figure: a kinematic spine with limbs sticking out sideways, each joined at the spine's edge,
// and a second segment on each limb.
struct Figure {
  // The scene owns the objects; these pointers are valid only until an object is destroyed.
  SceneObject* spine = nullptr;
  // Filled side by side from the spine outwards: left inner, left outer, right inner, right outer.
  // The other lists use the same index.
  std::vector<SceneObject*> limbs;
  std::vector<Vec3> anchors;  // in each limb's space
  // The object each limb is joined to: the spine for an inner segment, the inner segment for an
  // outer one.
  std::vector<SceneObject*> parents;

  Figure(PhysicsScene& s, Vec3 at) {
    spine = &s.Box("Spine", at, Motion::Kinematic, false, {0.5f, 1, 0.5f});
    for (float side : {-1.0f, 1.0f}) {
      SceneObject* parent = spine;
      for (int segment = 0; segment < 2; ++segment) {
        // On the right, the segments are centred at x = 0.75 and 1.75. A limb is 0.9 long, so the
        // inner one starts at 0.75 - 0.45 = 0.3, just clear of the spine's edge at 0.25.
        const Vec3 position = at + Vec3{side * (0.75f + static_cast<float>(segment)), 0.25f, 0};
        SceneObject& limb = s.Box("Limb", position, Motion::Dynamic, false, {0.9f, 0.3f, 0.3f});
        auto& joint = limb.AddComponent<CharacterJoint>();
        joint.SetConnectedBody(&PhysicsScene::Body(*parent));
        // Half a unit back towards the spine: 0.75 - 0.5 = 0.25 is the spine's edge, and 1.75 -
        // 0.5 = 1.25 lies in the gap between the segments.
        joint.SetAnchor({-side * 0.5f, 0, 0});
        joint.SetAxis({1, 0, 0});
        joint.SetLimits(90, 90, 20);
        limbs.push_back(&limb);
        anchors.push_back({-side * 0.5f, 0, 0});
        parents.push_back(parent);
        // The next segment out is joined to this one.
        parent = &limb;
      }
    }
  }

  // How far each joint's anchor on the limb is from the point it was joined to on its parent.
  float WorstGap(const std::vector<Vec3>& anchorOnParent) const {
    float worst = 0;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const Vec3 onLimb = limbs[i]->GetTransform().TransformPoint(anchors[i]);
      const Vec3 onParent = parents[i]->GetTransform().TransformPoint(anchorOnParent[i]);
      worst = std::max(worst, Vec3::Distance(onLimb, onParent));
    }
    return worst;
  }
  // Takes each anchor from limb space to the world and then into the space of its parent, so the
  // point moves along with the parent. Call it while the joints are still in their starting pose,
  // as the result is the reference for later gaps.
  std::vector<Vec3> AnchorsOnParents() const {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      out.push_back(parents[i]->GetTransform().InverseTransformPoint(
          limbs[i]->GetTransform().TransformPoint(anchors[i])));
    }
    return out;
  }
};

TEST(CharacterJoint, LimbsHangFromAKinematicSpineAndFallWithItOnceReleased) {
  PhysicsScene s;
  // The fixture starts without gravity, and nothing would swing or fall.
  s.Physics().SetGravity({0, -9.81f, 0});
  // Centred at -0.5 with a height of 1, so its top is at y = 0.
  s.Box("Ground", {0, -0.5f, 0}, Motion::Static, false, {40, 1, 40});
  Figure figure(s, {0, 6, 0});
  s.Steps(1);
  const std::vector<Vec3> joinedAt = figure.AnchorsOnParents();
  for (SceneObject* limb : figure.limbs) EXPECT_TRUE(limb->GetComponent<CharacterJoint>()->IsJoined());
  // Two sides with two segments each.
  EXPECT_EQ(s.Physics().Stats().joints, 4u);

  s.Steps(100);
  EXPECT_FLOAT_EQ(figure.spine->GetTransform().Position().y, 6.0f) << "the kinematic spine stays";
  for (SceneObject* limb : figure.limbs)
    EXPECT_LT(limb->GetTransform().Position().y, 6.0f) << "limbs swing down";
  EXPECT_LT(figure.WorstGap(joinedAt), 0.05f) << "and stay joined";

  // Switches the body while its joints are in use; they have to survive the change.
  PhysicsScene::Body(*figure.spine).SetKinematic(false);
  s.Steps(150);
  EXPECT_LT(figure.spine->GetTransform().Position().y, 2.0f) << "released, the whole figure falls";
  EXPECT_LT(figure.WorstGap(joinedAt), 0.1f);
}

TEST(CharacterJoint, LetsGoWhenEitherBodyLeavesAndHoldsAgainWhenBack) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  Figure figure(s, {0, 6, 0});
  s.Steps(1);
  // Limb 0 is the inner left segment and limb 1 the outer one, which is joined to it.
  SceneObject& inner = *figure.limbs[0];
  SceneObject& outer = *figure.limbs[1];
  auto* outerJoint = outer.GetComponent<CharacterJoint>();
  ASSERT_TRUE(outerJoint->IsJoined());
  // Only the connected body goes away; the outer limb and its joint component stay active.
  inner.SetActive(false);
  s.Steps(1);
  EXPECT_FALSE(outerJoint->IsJoined()) << "its connected body left";
  // Noted after the joint has let go, so the drop measured below is that of a free limb.
  const float y = outer.GetTransform().Position().y;
  s.Steps(25);
  EXPECT_LT(outer.GetTransform().Position().y, y - 1.0f) << "the free limb drops";
  inner.SetActive(true);
  s.Steps(1);
  // Nothing was called on the joint itself: it takes hold again during the step once both bodies
  // are present.
  EXPECT_TRUE(outerJoint->IsJoined());
  // A connected body that is destroyed never turns into a hold on the world.
  s.world.Destroy(inner);
  s.Steps(2);
  EXPECT_FALSE(outerJoint->IsJoined());
  // Of the four joints, the inner limb's own and the one that held the outer limb are gone, which
  // leaves the two on the right side.
  EXPECT_EQ(s.Physics().Stats().joints, 2u);
}

TEST(CharacterJoint, CopiesOfATemplateJoinTheirOwnBodies) {
  engine::RegisterPhysicsComponents();
  std::vector<engine::FieldError> errors;
  // The arm refers to the root's body through an empty ref, so each copy needs this reference
  // pointed at its own root.
  const auto prototype = engine::LoadTemplateText("Human.prefab", R"({
    "components": [{"kind": "Rigidbody", "isKinematic": true}, {"kind": "CapsuleCollider"}],
    "children": [{"name": "Arm", "position": [0.8, 0, 0], "components": [
      {"kind": "Rigidbody"}, {"kind": "SphereCollider", "radius": 0.2},
      {"kind": "CharacterJoint", "connectedBody": {"ref": "", "component": "Rigidbody"}, "anchor": [-0.3, 0, 0]}]}]})",
                                                  errors);
  ASSERT_NE(prototype, nullptr) << engine::FormatFieldErrors(errors);
  PhysicsScene s;
  SceneObject& first = engine::Instantiate(*prototype, s.scene);
  SceneObject& second = engine::Instantiate(*prototype, s.scene);
  // Moved before the first step, so the two copies do not start inside each other.
  second.GetTransform().SetPosition({5, 0, 0});
  s.Steps(1);
  for (SceneObject* copy : {&first, &second}) {
    const auto* joint = copy->FindChild("Arm")->GetComponent<CharacterJoint>();
    EXPECT_TRUE(joint->IsJoined());
    // Compares pointers, so a joint still tied to the template or to the other copy would fail
    // here.
    EXPECT_EQ(joint->ConnectedBody(), copy->GetComponent<engine::Rigidbody>()) << "its own copy's body";
  }
  // One joint for each copy; the template is not part of the scene and adds none.
  EXPECT_EQ(s.Physics().Stats().joints, 2u);
}

}  // namespace

/*
 * Checks physics components first as data and then as shapes in a running scene. The document
 * tests load templates from JSON and expect either filled-in components or a single error with the
 * path of the bad field. The collider tests step a small world and probe it with rays or trigger
 * contacts, to see that shapes follow the scale, centre and position of their objects, also when
 * these change after the first step.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

TEST(PhysicsDocuments, EveryKindLoadsWithItsFields) {
  // Done before loading, so that the kind names in the document can be matched to component types.
  // Each document test does this itself and so does not depend on another having run.
  engine::RegisterPhysicsComponents();
  std::vector<engine::FieldError> errors;
  const auto root = engine::LoadTemplateText("Figure.prefab", R"({
    "components": [
      {"kind": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 1, "useGravity": false, "isKinematic": true,
       "freezeRotation": true},
      {"kind": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true}],
    "children": [{"name": "Arm", "components": [
      {"kind": "Rigidbody"},
      {"kind": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 0},
      {"kind": "SphereCollider", "radius": 0.3},
      {"kind": "CharacterJoint", "connectedBody": {"ref": "", "component": "Rigidbody"}, "anchor": [-0.5, 0, 0],
       "swingLimit1": 60, "swingLimit2": 30, "twistLimit": 10}]}]})",
                                             errors);
  // Stops here if loading failed, since everything below reads through the root.
  ASSERT_NE(root, nullptr) << engine::FormatFieldErrors(errors);
  const auto* body = root->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(body->Mass(), 3.0f);
  EXPECT_EQ(body->Drag(), 0.5f);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  EXPECT_TRUE(body->FreezeRotation());
  const auto* box = root->GetComponent<engine::BoxCollider>();
  EXPECT_EQ(box->Size(), (engine::Vec3{1, 2, 3}));
  EXPECT_TRUE(box->IsTrigger());
  const engine::SceneObject* arm = root->FindChild("Arm");
  EXPECT_EQ(arm->GetComponent<engine::CapsuleCollider>()->Direction(), 0);
  const auto* joint = arm->GetComponent<engine::CharacterJoint>();
  // The arm has a Rigidbody of its own, so this shows that an empty ref means the root of the
  // document and not the object that carries the joint.
  EXPECT_EQ(joint->ConnectedBody(), body);
  EXPECT_EQ(joint->SwingLimit1(), 60.0f);
}

TEST(PhysicsDocuments, ImpossibleValuesAreLoadErrorsNamingFileAndField) {
  engine::RegisterPhysicsComponents();
  struct Case {
    const char* component;
    const char* path;
  };
  // Each entry breaks just one field. A mass of zero is refused as well as a negative one, and a
  // capsule direction must name one of three axes, so 3 is out of range. The objects are unnamed
  // roots, so the path goes straight from the file to the component.
  const Case cases[] = {
      {R"("kind": "Rigidbody", "mass": -1)", "Bad.prefab: Rigidbody.mass"},
      {R"("kind": "Rigidbody", "mass": 0)", "Bad.prefab: Rigidbody.mass"},
      {R"("kind": "Rigidbody", "drag": -0.1)", "Bad.prefab: Rigidbody.drag"},
      {R"("kind": "Rigidbody", "angularDrag": -2)", "Bad.prefab: Rigidbody.angularDrag"},
      {R"("kind": "BoxCollider", "size": [1, -1, 1])", "Bad.prefab: BoxCollider.size"},
      {R"("kind": "SphereCollider", "radius": -0.5)", "Bad.prefab: SphereCollider.radius"},
      {R"("kind": "CapsuleCollider", "radius": -1)", "Bad.prefab: CapsuleCollider.radius"},
      {R"("kind": "CapsuleCollider", "height": -2)", "Bad.prefab: CapsuleCollider.height"},
      {R"("kind": "CapsuleCollider", "direction": 3)", "Bad.prefab: CapsuleCollider.direction"},
      {R"("kind": "CharacterJoint", "twistLimit": -5)", "Bad.prefab: CharacterJoint.twistLimit"},
      {R"("kind": "CharacterJoint", "swingLimit1": 200)", "Bad.prefab: CharacterJoint.swingLimit1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::vector<engine::FieldError> errors;
    // Wraps the fragment into a whole document, for example {"components": [{"kind": "Rigidbody",
    // "mass": 0}]}.
    const std::string text = std::string(R"({"components": [{)") + c.component + "}]}";
    // One bad field makes the whole load return null; no partly filled object comes back.
    EXPECT_EQ(engine::LoadTemplateText("Bad.prefab", text, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << engine::FormatFieldErrors(errors);
    EXPECT_EQ(errors[0].path, c.path);
  }
  // Deeper in a document the path names the object too.
  std::vector<engine::FieldError> errors;
  EXPECT_EQ(engine::LoadTemplateText("Level.prefab",
                                     R"({"children": [{"name": "Wall", "children": [{"name": "Piece",
                                         "components": [{"kind": "Rigidbody", "mass": -3}]}]}]})",
                                     errors),
            nullptr);
  ASSERT_EQ(errors.size(), 1u);
  // The path lists the named children below the root, joined by slashes, and then the component
  // and its field.
  EXPECT_EQ(errors[0].path, "Level.prefab: Wall/Piece/Rigidbody.mass");
  EXPECT_NE(errors[0].message.find("mass"), std::string::npos);
}

}  // namespace

namespace {

// Where a ray along -x from far out meets a collider on an object at the origin.
struct ShapeCase {
  const char* name{};
  engine::Collider::Shape shape{};
  engine::Vec3 scale;
  engine::Vec3 center;
  // 0 lays the capsule along x and 1 stands it upright; the other shapes ignore it.
  int direction{};  // capsules
  // The x of the surface that faces the ray.
  float hitX{};
};

TEST(Collider, ShapesTakeTheirObjectsScaleAndCenter) {
  using engine::Collider;
  // For a box the expected x is scale times (centre + 0.5): with scale 2 and centre 1 that is 2 *
  // 1.5 = 3. A sphere stays round and takes its largest axis, so a scale of 3 along y gives 0.5 *
  // 3 = 1.5 along x too. A capsule's height includes its caps, so lying along x it reaches 2 / 2 =
  // 1, while upright it shows only its radius of 0.5.
  const ShapeCase cases[] = {
      {"unit box", Collider::Shape::Box, {1, 1, 1}, {}, 1, 0.5f},
      {"box stretched along x", Collider::Shape::Box, {2, 1, 1}, {}, 1, 1.0f},
      {"box moved by its centre", Collider::Shape::Box, {1, 1, 1}, {1, 0, 0}, 1, 1.5f},
      {"centre scaled with the object", Collider::Shape::Box, {2, 2, 2}, {1, 0, 0}, 1, 3.0f},
      {"sphere, largest axis", Collider::Shape::Sphere, {1, 3, 1}, {}, 1, 1.5f},
      {"upright capsule", Collider::Shape::Capsule, {1, 1, 1}, {}, 1, 0.5f},
      {"capsule along x", Collider::Shape::Capsule, {1, 1, 1}, {}, 0, 1.0f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so the ray cannot meet the shape of an earlier one.
    physicstest::PhysicsScene s;
    // Built by hand and not with the fixture's helpers, which would set a size; here the colliders
    // keep their defaults. Without a body the collider is static.
    engine::SceneObject& object = s.scene.CreateObject("Shape");
    object.GetTransform().SetLocalScale(c.scale);
    Collider* collider = nullptr;
    switch (c.shape) {
      case Collider::Shape::Box:
        collider = &object.AddComponent<engine::BoxCollider>();
        break;
      case Collider::Shape::Sphere:
        collider = &object.AddComponent<engine::SphereCollider>();
        break;
      case Collider::Shape::Capsule: {
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetDirection(c.direction);  // radius 0.5, height 2
        collider = &capsule;
        break;
      }
    }
    collider->SetCenter(c.center);
    s.Steps(1);
    engine::RaycastHit hit;
    // Starting at x = 10 with a length of 20, the ray runs to x = -10 and so crosses every shape
    // in the table.
    ASSERT_TRUE(s.Physics().Raycast({10, 0, 0}, {-1, 0, 0}, 20, hit));
    EXPECT_EQ(hit.collider.Get(), collider);
    EXPECT_NEAR(hit.point.x, c.hitX, 0.01f);
  }
}

TEST(Collider, StaticColliderFollowsItsMovedObject) {
  physicstest::PhysicsScene s;
  engine::SceneObject& holder = s.scene.CreateObject("Holder");
  // A trigger without a body, placed as a child of the holder, so it can be moved through its
  // parent alone.
  engine::SceneObject& pickup =
      s.Box("Pickup", {0, 0, 0}, physicstest::Motion::Static, true, {1, 1, 1}, &holder);
  engine::SceneObject& player = s.Ball("Player", {0, 0, 10}, physicstest::Motion::Kinematic);
  s.Steps(2);
  EXPECT_EQ(physicstest::PhysicsScene::Log(player).Triggers(), 0);
  // The pickup now spans z from 9 to 10 and the ball from 9.5 to 10.5, so they overlap by half a
  // unit. Before the move there were 9 units between them.
  holder.GetTransform().SetPosition({0, 0, 9.5f});  // pulled toward the player, as a magnet does
  s.Steps(1);
  EXPECT_EQ(physicstest::PhysicsScene::Log(player).Triggers(), 1);
  // Both sides of the pair are told, including the one that has no body.
  EXPECT_EQ(physicstest::PhysicsScene::Log(pickup).Triggers(), 1);
}

}  // namespace

namespace {

TEST(Collider, ScalingLaterRebuildsTheShape) {
  // Covers objects with no body, a kinematic one and a dynamic one, since a change of scale has to
  // reach the shape in each case.
  for (const auto motion :
       {physicstest::Motion::Static, physicstest::Motion::Kinematic, physicstest::Motion::Dynamic}) {
    SCOPED_TRACE(static_cast<int>(motion));
    physicstest::PhysicsScene s;
    engine::SceneObject& box = s.Box("Box", {0, 0, 0}, motion);
    // Lets the shape be built at its first size, so that the scaling below is a later change and
    // not part of the setup.
    s.Steps(1);
    box.GetTransform().SetLocalScale({3, 3, 3});
    s.Steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.Physics().Raycast({10, 0, 0}, {-1, 0, 0}, 20, hit));
    // Half of the scaled size, 3 / 2 = 1.5; a shape left at its old size would be hit at 0.5. The
    // fixture has no gravity, so the dynamic box is still at the origin.
    EXPECT_NEAR(hit.point.x, 1.5f, 0.01f);
  }
}

}  // namespace

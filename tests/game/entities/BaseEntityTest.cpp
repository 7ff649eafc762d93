/*
 * Checks which entity a contact reports, and through which hook. A Toucher records the calls it
 * receives, and each routing case builds a target at the origin, brings the Toucher into contact
 * with it and compares the record with the entity the case expects. Targets are destroyed between
 * cases, so a leftover collider cannot answer for the next one. The last test covers switching an
 * entity's collider on and off and destroying its object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/BaseEntity.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_Finish.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BaseEntity;
using engine::Handle;
using engine::SceneObject;
using engine::Vec3;

// A real template, so the coin's own collider set-up is exercised rather than one built by hand.
constexpr const char* CoinPrefab = "Assets/Project/Prefabs/Entity/Coin.prefab";

// An entity that records the contact calls routed to it.
class Toucher : public BaseEntity {
 public:
  // Kept as handles, which turn false once their target is destroyed, so a record may outlast the
  // entity it names.
  std::vector<Handle<BaseEntity>> triggers;
  std::vector<Handle<BaseEntity>> collisions;
  void OnTrigger(BaseEntity* entity) override { triggers.emplace_back(entity); }
  void OnCollision(BaseEntity* entity) override { collisions.emplace_back(entity); }
};

class BaseEntityTest : public gametest::GameWorld {
 protected:
  // A player-like toucher: a kinematic body with a trigger sphere, moved by its transform.
  Toucher& MakeTriggerToucher() {
    SceneObject& object = m_battle->CreateObject("Toucher");
    // Ten units from the origin with a radius of 0.5, so nothing is touched until the test moves
    // it in.
    object.GetTransform().SetPosition(Vec3{0, 0.5f, -10});
    auto& toucher = object.AddComponent<Toucher>();
    // Kinematic, so the body stays where the transform puts it and does not fall.
    object.AddComponent<engine::Rigidbody>().SetKinematic(true);
    auto& sphere = object.AddComponent<engine::SphereCollider>();
    sphere.SetTrigger(true);
    sphere.SetRadius(0.5f);
    return toucher;
  }
  // A solid ball that falls from above the origin.
  Toucher& MakeFaller() {
    SceneObject& object = m_battle->CreateObject("Faller");
    object.GetTransform().SetPosition(Vec3{0, 3, 0});
    auto& toucher = object.AddComponent<Toucher>();
    // Left non-kinematic so that gravity moves it. The ball's underside starts at 3 - 0.5 = 2.5,
    // two units above a box whose top is at 0.5.
    object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    return toucher;
  }
  // A solid box collider on `object`.
  static void AddSolidBox(SceneObject& object) {
    object.AddComponent<engine::BoxCollider>().SetSize(Vec3{4, 1, 4});
  }
};

// Used by both routing tests. A build function that leaves its reference argument alone keeps the
// expected entity null, which means that no call may come.
struct RoutingCase {
  const char* name;
  // Builds the touched thing at the origin; returns its root and the entity expected to be
  // reported (null: no call at all).
  std::function<SceneObject&(BaseEntity*&)> build;
  bool silenced = false;  // the toucher's isExistCollision is off
};

// For triggers, only the object that holds the touched collider counts. The toucher jumps from z
// -10 to the origin and back once per case.
TEST_F(BaseEntityTest, TriggerContactsAreRoutedByTheOtherCollidersOwnObject) {
  const std::vector<RoutingCase> cases = {
      {"a coin",
       [this](BaseEntity*& expected) -> SceneObject& {
         SceneObject& coin = Place(CoinPrefab);
         expected = coin.GetComponent<Brindle::Entity_Coin>();
         return coin;
       }},
      {"an entity of type Object",
       [this](BaseEntity*&) -> SceneObject& {
         SceneObject& plain = m_battle->CreateObject("Plain");
         // The collider shares its object with an entity, yet no call is expected, because a plain
         // BaseEntity of type Object is not worth reporting.
         plain.AddComponent<BaseEntity>();
         plain.AddComponent<engine::BoxCollider>().SetTrigger(true);
         return plain;
       }},
      {"an entity on the collider's parent",
       [this](BaseEntity*&) -> SceneObject& {
         SceneObject& parent = m_battle->CreateObject("Parent");
         parent.AddComponent<Brindle::Entity_Coin>();
         // The entity is one level above the collider. Trigger routing does not search upwards, so
         // this case expects silence.
         parent.CreateChild("Shape").AddComponent<engine::BoxCollider>().SetTrigger(true);
         return parent;
       }},
      {"a coin while contacts are off", [this](BaseEntity*&) -> SceneObject& { return Place(CoinPrefab); },
       true},
  };
  // One toucher serves all the cases, so its switch and its record have to be set again in each
  // round.
  Toucher& toucher = MakeTriggerToucher();
  // The game state stays Wait throughout: contacts are routed whatever the state.
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    BaseEntity* expected = nullptr;
    SceneObject& target = c.build(expected);
    toucher.isExistCollision = !c.silenced;
    toucher.triggers.clear();
    // The target spends two frames in the scene while the toucher is still away, so the contact
    // begins with the move and not with the target's creation.
    Frame(2);
    toucher.GetTransform().SetPosition(Vec3{0, 0.5f, 0});
    Frame(4);
    if (expected != nullptr) {
      // Four frames of overlap must give one entry: the call marks the start of a contact, not
      // each frame it lasts.
      ASSERT_EQ(toucher.triggers.size(), 1u);
      EXPECT_EQ(toucher.triggers[0].Get(), expected);
    } else {
      EXPECT_TRUE(toucher.triggers.empty());
    }
    EXPECT_TRUE(toucher.collisions.empty()) << "a trigger never makes a collision call";
    // The toucher leaves before the target is destroyed, and two more frames pass, so the next
    // case begins without an open contact.
    toucher.GetTransform().SetPosition(Vec3{0, 0.5f, -10});
    m_world->Destroy(target);
    Frame(2);
  }
}

// For solid contacts the object of the body decides. A box on a child therefore reports the entity
// beside the parent's Rigidbody, while a box without a body reports the entity on its own object.
TEST_F(BaseEntityTest, CollisionContactsAreRoutedByTheOtherBodysObject) {
  const std::vector<RoutingCase> cases = {
      {"a static box on the entity's object",
       [this](BaseEntity*& expected) -> SceneObject& {
         SceneObject& floor = m_battle->CreateObject("Floor");
         expected = &floor.AddComponent<Brindle::Entity_Finish>();
         AddSolidBox(floor);
         return floor;
       }},
      {"a box on a child of the entity's body",
       [this](BaseEntity*& expected) -> SceneObject& {
         SceneObject& crate = m_battle->CreateObject("Crate");
         expected = &crate.AddComponent<Brindle::Entity_Finish>();
         // This body takes in the child's box, and being kinematic it keeps the crate from falling
         // away under the ball.
         crate.AddComponent<engine::Rigidbody>().SetKinematic(true);
         AddSolidBox(crate.CreateChild("Shape"));
         return crate;
       }},
      {"a static box while contacts are off",
       [this](BaseEntity*&) -> SceneObject& {
         SceneObject& floor = m_battle->CreateObject("Floor");
         floor.AddComponent<Brindle::Entity_Finish>();
         AddSolidBox(floor);
         return floor;
       },
       true},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    BaseEntity* expected = nullptr;
    SceneObject& target = c.build(expected);
    // A new ball per case, since each one has to fall and land again.
    Toucher& faller = MakeFaller();
    faller.isExistCollision = !c.silenced;
    // Two seconds: the ball lands on the box (top at 0.5) well within them and stays there.
    Frame(120);
    // The resting centre is near 0.5 + 0.5 = 1.0. The check also gives the silenced case its
    // meaning: the ball did land, and still no call came.
    EXPECT_LT(faller.GetTransform().Position().y, 1.2f) << "the ball should rest on the box";
    if (expected != nullptr) {
      ASSERT_EQ(faller.collisions.size(), 1u);
      EXPECT_EQ(faller.collisions[0].Get(), expected);
    } else {
      EXPECT_TRUE(faller.collisions.empty());
    }
    EXPECT_TRUE(faller.triggers.empty());
    m_world->Destroy(target);
    m_world->Destroy(faller.Owner());
    Frame();
  }
}

// Uses the coin template for the switch and the disposal, and a bare object to show that a child's
// collider is left alone.
TEST_F(BaseEntityTest, CollisionStateSwitchesTheOwnColliderAndDisposeDestroysTheObject) {
  SceneObject& coinObject = Place(CoinPrefab);
  auto* coin = coinObject.GetComponent<Brindle::Entity_Coin>();
  auto* collider = coinObject.GetComponent<engine::Collider>();
  ASSERT_NE(collider, nullptr);
  coin->SetCollisionState(false);
  EXPECT_FALSE(collider->Enabled());
  coin->SetCollisionState(true);
  EXPECT_TRUE(collider->Enabled());

  // Without a collider of its own (one on a child does not count) nothing changes.
  SceneObject& bare = m_battle->CreateObject("Bare");
  auto& entity = bare.AddComponent<BaseEntity>();
  auto& childCollider = bare.CreateChild("Shape").AddComponent<engine::BoxCollider>();
  entity.SetCollisionState(false);
  EXPECT_TRUE(childCollider.Enabled());

  // Taken before the disposal, because the reference and the coin pointer must not be used once
  // the frame has ended.
  const Handle<SceneObject> handle(&coinObject);
  coin->OnDispose();
  EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
  Frame();
  EXPECT_FALSE(handle);
}

}  // namespace

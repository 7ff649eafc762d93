/*
 * Checks that Death deactivates a coin or a rocket, and that the hidden pickup causes no further
 * trigger calls. One loop takes both kinds through the same path: touch, die, leave and return.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_Rocket.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BaseEntity;
using engine::SceneObject;
using engine::Vec3;

// Counts the pickups its trigger touches.
class Collector : public BaseEntity {
 public:
  int touched = 0;
  void OnTrigger(BaseEntity*) override { ++touched; }
};

using PickupTest = gametest::GameWorld;

TEST_F(PickupTest, DeathHidesTheCoinOrRocketAndAHiddenOneIsNotTouchedAgain) {
  struct Case {
    const char* prefab;
    std::function<void(SceneObject&)> death;
  };
  // Each case brings its own call because Death is reached through the concrete class.
  const Case cases[] = {
      {"Assets/Project/Prefabs/Entity/Coin.prefab",
       [](SceneObject& o) { o.GetComponent<Brindle::Entity_Coin>()->Death(); }},
      {"Assets/Project/Prefabs/Entity/Rocket.prefab",
       [](SceneObject& o) { o.GetComponent<Brindle::Entity_Rocket>()->Death(); }},
  };
  SceneObject& player = m_battle->CreateObject("Collector");
  auto& collector = player.AddComponent<Collector>();
  player.AddComponent<engine::Rigidbody>().SetKinematic(true);
  player.AddComponent<engine::SphereCollider>().SetTrigger(true);

  // Pickups stand ten units apart, at z 10 and 20, since a hidden one is not destroyed and stays
  // in its place.
  float z = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    SceneObject& pickup = Place(c.prefab);
    pickup.GetTransform().SetPosition(Vec3{0, 0, z});
    collector.touched = 0;
    Frame(2);
    player.GetTransform().SetPosition(Vec3{0, 0.5f, z});
    Frame(3);
    // Without this first touch, a count that stays at 1 later would prove nothing.
    ASSERT_EQ(collector.touched, 1) << "the template should report the touch";

    c.death(pickup);
    EXPECT_FALSE(pickup.ActiveSelf());
    c.death(pickup);  // already hidden: no further effect
    EXPECT_FALSE(pickup.ActiveSelf());

    // Leave and come back: a hidden pickup takes no part in contacts.
    player.GetTransform().SetPosition(Vec3{0, 0.5f, z - 5});
    Frame(3);
    player.GetTransform().SetPosition(Vec3{0, 0.5f, z});
    Frame(3);
    EXPECT_EQ(collector.touched, 1);
    z += 10;
  }
}

}  // namespace

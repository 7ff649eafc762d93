/*
 * Checks that a wall's pieces stand still while kinematic and fall once it explodes, using the
 * wall prefab and real physics frames. Registration gathers the bodies into the wall's list and
 * SetExplosion frees the ones in it, so a piece missed at registration stays fixed. A wall without
 * bodies is covered as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Wall.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using engine::Rigidbody;
using engine::SceneObject;

using Entity_WallTest = gametest::GameWorld;

TEST_F(Entity_WallTest, StandsWhileKinematicAndFallsApartAfterTheExplosion) {
  SceneObject& wallObject = Place("Assets/Project/Prefabs/Entity/Wall.prefab");
  auto* wall = wallObject.GetComponent<Brindle::Entity_Wall>();
  ASSERT_NE(wall, nullptr);
  SceneObject* hidden = wallObject.FindChild("Piece_6");
  ASSERT_NE(hidden, nullptr);
  hidden->SetActive(false);  // a piece inactive at registration is never gathered

  Brindle::EntityManager::Instance()->AddEntity(wall);
  ASSERT_EQ(wall->rigidbody.size(), 5u);
  std::vector<float> heights;
  for (const auto& body : wall->rigidbody) {
    EXPECT_TRUE(body->IsKinematic());
    heights.push_back(body->Owner().GetTransform().Position().y);
  }

  // One second of physics while kinematic. The same span after the explosion must lower each
  // gathered piece by more than one unit.
  Frame(60);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    EXPECT_FLOAT_EQ(wall->rigidbody[i]->Owner().GetTransform().Position().y, heights[i]) << "piece " << i;
  }

  wall->SetExplosion();
  wall->SetExplosion();  // again: the same flags, nothing more
  Frame(60);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    EXPECT_FALSE(wall->rigidbody[i]->IsKinematic());
    EXPECT_LT(wall->rigidbody[i]->Owner().GetTransform().Position().y, heights[i] - 1.0f)
        << "piece " << i << " should have fallen";
  }
  // Activating the missed piece after the explosion neither frees it nor adds it to the list.
  hidden->SetActive(true);
  EXPECT_TRUE(hidden->GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_EQ(wall->rigidbody.size(), 5u);
}

TEST_F(Entity_WallTest, WallWithoutBodiesHasNothingToExplode) {
  SceneObject& bare = m_battle->CreateObject("BareWall");
  auto& wall = bare.AddComponent<Brindle::Entity_Wall>();
  // Called directly, without the entity manager, to show that an empty list is a valid result and
  // that exploding it does nothing.
  wall.OnInit();
  EXPECT_TRUE(wall.rigidbody.empty());
  wall.SetExplosion();
  EXPECT_EQ(wall.EntityType, Brindle::EnumEntityObject::Wall);
}

}  // namespace

/*
 * Loads a scene whose holder refers to an inactive coin template, and checks that the holder
 * becomes the shared instance on its first frame, hands out that template, and gives up the
 * instance when destroyed.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "game/entities/EntityCloneObject.h"
#include "game/entities/Entity_Coin.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::EntityCloneObject;

using EntityCloneObjectTest = gametest::GameWorld;

TEST_F(EntityCloneObjectTest, HoldsTheScenesCoinTemplateFromItsFirstFrame) {
  // The holder is listed before the object it refers to, and that object is inactive; the
  // reference must resolve all the same.
  const auto roots = LoadObjects(R"({
    "name": "Main",
    "objects": [
      { "name": "CloneHolder", "components": [ { "kind": "EntityCloneObject", "entity_coin": { "ref": "CoinTemplate" } } ] },
      { "name": "CoinTemplate", "template": "Assets/Project/Prefabs/Entity/Coin.prefab", "active": false }
    ]
  })");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(EntityCloneObject::Instance(), nullptr) << "set at its start, not at its creation";
  Frame();
  EntityCloneObject* holder = EntityCloneObject::Instance();
  ASSERT_EQ(holder, roots[0]->GetComponent<EntityCloneObject>());
  EXPECT_EQ(holder->GetCoin(), roots[1]);
  EXPECT_NE(holder->GetCoin()->GetComponent<Brindle::Entity_Coin>(), nullptr);

  m_world->Destroy(*roots[0]);
  Frame();
  EXPECT_EQ(EntityCloneObject::Instance(), nullptr) << "a destroyed holder is not left behind";
}

}  // namespace

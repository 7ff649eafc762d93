#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "game/effects/EffectManager.h"
#include "game/entities/Entity_Purse.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

using Entity_PurseTest = gametest::GameWorld;

// Burst instances under the effect root.
std::size_t Bursts() {
  const SceneObject* root = Brindle::EffectManager::Instance()->Root();
  if (root == nullptr) return 0;
  std::size_t n = 0;
  for (const auto& child : root->Children()) n += child->Name() == Brindle::Entity_Purse::BurstEffect;
  return n;
}

TEST_F(Entity_PurseTest, TwoTouchesWithinATenthOfASecondBurstTwiceAndThePurseEndsHidden) {
  SceneObject& purseObject = Place("Assets/Project/Prefabs/Entity/Purse.prefab");
  purseObject.GetTransform().SetPosition(Vec3{2, 0, 30});
  auto* purse = purseObject.GetComponent<Brindle::Entity_Purse>();
  ASSERT_NE(purse, nullptr);
  const auto* collider = purseObject.GetComponent<engine::Collider>();
  ASSERT_NE(collider, nullptr);

  purse->Death();
  Frame(2);
  purse->Death();  // 1/30 s later, before the first timer hid the purse
  Frame(2);
  // Still there, collider included, until 0.1 s after the first touch.
  EXPECT_TRUE(purseObject.ActiveSelf());
  EXPECT_TRUE(collider->IsActiveAndEnabled());

  Frame(4);  // 0.133 s after the first touch
  EXPECT_FALSE(purseObject.ActiveSelf());

  // Each touch played its own burst at the purse; nothing was pooled yet, so both loaded.
  ASSERT_TRUE(PumpUntil([] { return Bursts() == 2; })) << "the burst effect never appeared";
  for (const auto& child : Brindle::EffectManager::Instance()->Root()->Children()) {
    EXPECT_EQ(child->GetTransform().Position(), (Vec3{2, 0, 30}));
  }
  // Both come back to the pool 0.6 s after they started.
  ASSERT_TRUE(
      PumpUntil([] { return Brindle::EffectManager::Instance()->PooledCount("Efx_PurseBurst") == 2; }));
}

TEST_F(Entity_PurseTest, PurseHidesOnTimeEvenWhenTheBurstCannotLoad) {
  // The effect pool logs the failed load; the purse still goes after a tenth of a second.
  std::filesystem::remove(engine::Paths::AssetsDir() / "Project/Prefabs/Effect/Efx_PurseBurst.prefab");
  SceneObject& purseObject = Place("Assets/Project/Prefabs/Entity/Purse.prefab");
  engine::LogCapture log;
  purseObject.GetComponent<Brindle::Entity_Purse>()->Death();
  Frame(8);
  EXPECT_FALSE(purseObject.ActiveSelf());
  ASSERT_TRUE(
      PumpUntil([&] { return log.Contains(engine::LogLevel::Error, "levelScene is load fail name :"); }));
}

}  // namespace

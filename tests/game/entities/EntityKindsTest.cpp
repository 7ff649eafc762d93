#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/BaseEntity.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BaseEntity;
using Brindle::EnumEntityObject;
using engine::SceneObject;
using engine::Vec3;

// Records the type codes its trigger is told about.
class Probe : public BaseEntity {
 public:
  std::vector<EnumEntityObject> touched;
  void OnTrigger(BaseEntity* entity) override { touched.push_back(entity->EntityType); }
};

using EntityTemplatesTest = gametest::GameWorld;

// Every shipped entity template loads without a complaint, carries its class's type code and
// reports a touch by a player-like trigger (a kinematic body with a trigger sphere) exactly once:
// the player's contact handling relies on all three.
TEST_F(EntityTemplatesTest, ShippedEntitiesLoadCleanAndReportOneTouchWithTheirTypeCode) {
  struct Case {
    const char* prefab;
    EnumEntityObject type;
    Vec3 touchAt;  // a point inside the template's trigger, relative to its root
  };
  const std::vector<Case> cases = {
      {"Assets/Project/Prefabs/Entity/Coin.prefab", EnumEntityObject::Coin, {0, 0.5f, 0}},
      {"Assets/Project/Prefabs/Entity/Purse.prefab", EnumEntityObject::Purse, {0, 0.6f, 0}},
      {"Assets/Project/Prefabs/Entity/Rocket.prefab", EnumEntityObject::Rocket, {0, 0.8f, 0}},
      {"Assets/Project/Prefabs/Entity/FireRing.prefab", EnumEntityObject::FireRing, {0, 1.8f, 0}},
      {"Assets/Project/Prefabs/Entity/Finish.prefab", EnumEntityObject::Finish, {0, 2, 0}},
      {"Assets/Project/Prefabs/Entity/Wall.prefab", EnumEntityObject::Wall, {0, 1, -0.8f}},
  };
  SceneObject& probeObject = m_battle->CreateObject("Probe");
  const Vec3 away{0, 1, -40};
  probeObject.GetTransform().SetPosition(away);
  auto& probe = probeObject.AddComponent<Probe>();
  probeObject.AddComponent<engine::Rigidbody>().SetKinematic(true);
  auto& sphere = probeObject.AddComponent<engine::SphereCollider>();
  sphere.SetTrigger(true);
  sphere.SetRadius(0.3f);

  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    engine::LogCapture log;
    SceneObject& placed = Place(c.prefab);
    placed.GetTransform().SetPosition(Vec3{0, 0, z});
    Frame(2);
    for (const engine::LogEntry& e : log.Entries()) {
      EXPECT_LT(e.level, engine::LogLevel::Warning) << e.text;
    }
    const auto* entity = placed.GetComponent<BaseEntity>();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->EntityType, c.type);
    EXPECT_TRUE(entity->isExistCollision);

    probe.touched.clear();
    probeObject.GetTransform().SetPosition(Vec3{0, 0, z} + c.touchAt);
    Frame(3);
    EXPECT_EQ(probe.touched, std::vector<EnumEntityObject>{c.type});
    probeObject.GetTransform().SetPosition(away);
    m_world->Destroy(placed);
    Frame(2);
    z += 20;
  }
}

}  // namespace

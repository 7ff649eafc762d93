/*
 * Drives an EntityComponent inside a live World. Attaching registers an existing scene object
 * under an integer id, and hiding drops the id at once but leaves the object to be destroyed by
 * the world. The tests therefore step the world with RunFrame before they look for an object by
 * name. The fixture builds a fresh world, scene and component for each test and silences log
 * printing, while LogCapture still lets a test count the messages.
 */
#include <gtest/gtest.h>

#include "appfw/entity/EntityComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace {

class EntityComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrinting(false);
    m_scene = &m_world.CreateScene("Main");
    m_entities = &m_scene->CreateObject("Entry").AddComponent<appfw::EntityComponent>();
  }
  void TearDown() override { engine::Log::SetPrinting(true); }

  engine::World m_world;
  engine::Scene* m_scene = nullptr;
  appfw::EntityComponent* m_entities = nullptr;
};

TEST_F(EntityComponentTest, AttachedEntitiesAreShownUntilHidden) {
  engine::SceneObject& coin = m_scene->CreateObject("Coin");
  engine::SceneObject& wall = m_scene->CreateObject("Wall");
  appfw::Entity* entity = m_entities->AttachEntity(1, coin, "Assets/Project/Prefabs/Coin.prefab", "Pickups");
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->Id(), 1);
  EXPECT_EQ(entity->Object(), &coin);
  EXPECT_EQ(entity->GroupName(), "Pickups");
  ASSERT_NE(m_entities->AttachEntity(2, wall, "Wall", "Obstacles"), nullptr);
  EXPECT_EQ(m_entities->EntityCount(), 2u);
  EXPECT_TRUE(m_entities->HasEntity(2));

  // Opened after the two good attaches, so the counts below cover the refused id, and later the
  // second hide of entity 1.
  engine::LogCapture log;
  EXPECT_EQ(m_entities->AttachEntity(2, coin, "Again", "Obstacles"), nullptr) << "ids are unique";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);

  m_entities->HideEntity(1);
  EXPECT_FALSE(m_entities->HasEntity(1));
  EXPECT_EQ(m_entities->GetEntity(1), nullptr);
  // The id is already gone here; the frame is needed for the object itself to disappear from the
  // world.
  m_world.RunFrame(0.02f);
  EXPECT_EQ(m_world.Find("Coin"), nullptr) << "hiding destroys the object";
  EXPECT_NE(m_world.Find("Wall"), nullptr);

  m_entities->HideEntity(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u) << "hiding twice is only a warning";
}

TEST_F(EntityComponentTest, BootHidesEverything) {
  for (int id = 1; id <= 3; ++id) {
    m_entities->AttachEntity(id, m_scene->CreateObject("E" + std::to_string(id)), "E", "G");
  }
  m_entities->HideAllLoadingEntities();
  EXPECT_EQ(m_entities->EntityCount(), 3u) << "shown entities are not loading ones";
  m_entities->HideAllLoadedEntities();
  EXPECT_EQ(m_entities->EntityCount(), 0u);
  m_world.RunFrame(0.02f);
  for (const char* name : {"E1", "E2", "E3"}) EXPECT_EQ(m_world.Find(name), nullptr) << name;
}

TEST_F(EntityComponentTest, EntityWhoseObjectWasDestroyedElsewhereIsForgotten) {
  engine::SceneObject& human = m_scene->CreateObject("Human");
  m_entities->AttachEntity(7, human, "Human", "Humans");
  m_world.Destroy(human);
  m_world.RunFrame(0.02f);  // destroyed at the end of this frame
  m_world.RunFrame(0.02f);  // forgotten in the next update
  EXPECT_FALSE(m_entities->HasEntity(7));

  // Built directly, not through a scene, so the component must refuse it and name it in the error.
  engine::SceneObject detached("Detached");
  engine::LogCapture log;
  EXPECT_EQ(m_entities->AttachEntity(8, detached, "D", "G"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Detached"));
}

}  // namespace

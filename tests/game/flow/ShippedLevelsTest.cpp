/*
 * Walks the first ten rows of the shipped level table in one running battle and compares what was
 * built with the row's own config. The battle is loaded once; later rows are entered on top of it,
 * so state left behind by one level would show up in the checks of the next. The scene graph
 * serves as the independent count against which the entity manager's lists are held.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/HtmlColor.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/EntityManager.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using ShippedLevelsTest = gametest::GameWorld;

// Children of the level whose names start with `prefix` ("Wall_").
std::size_t Count(const engine::SceneObject& level, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& child : level.Children()) n += child->Name().starts_with(prefix);
  return n;
}

TEST_F(ShippedLevelsTest, EveryRowLoadsItsTemplateRegistersItsEntitiesAndColoursTheScene) {
  UseShippedLevelTable();
  // Opened before the load, so messages from building the first level count too.
  engine::LogCapture log;
  LoadBattle();
  Brindle::LevelManager& levels = *Brindle::LevelManager::Instance();
  const Brindle::EntityManager& entities = *Brindle::EntityManager::Instance();
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // Row 0 is the level LoadBattle brings up, so entering starts at row 1; ids run one ahead, row
    // 0 giving id 1.
    if (row > 0) levels.EnterLevel(row);
    Brindle::LevelController* controller = WaitForLevel();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Id(), row + 1);
    const engine::SceneObject& level = controller->Owner();
    EXPECT_EQ(level.Name(), controller->Config().Path());
    EXPECT_EQ(entities.m_walls.size(), Count(level, "Wall_"));
    EXPECT_EQ(entities.m_sausageHuman.size(), Count(level, "Human_"));
    EXPECT_GE(Count(level, "Human_"), 4u);
    EXPECT_NE(level.FindChild("Finish"), nullptr);
    engine::Color grass;
    ASSERT_TRUE(engine::TryParseHtmlColor("#" + controller->Config().GrassGradual().front(), grass));
    EXPECT_EQ(m_world->Find("SceneGrass")->GetComponent<engine::MeshRenderer>()->Materials()[0].color, grass);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace

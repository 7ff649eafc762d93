/*
 * Loads prefab files through a template library and checks the prototypes, the copies placed from
 * them and the errors logged when a load fails. Each test gets a fresh library and its own copy of
 * the project folder. SetUp points the process-wide assets directory at that copy and TearDown
 * clears it again. Files can therefore be deleted or rewritten halfway through a test without
 * touching the fixtures.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestKinds.h"
#include "tests/support/TempDir.h"

namespace {

using testkinds::TestFields;
using testkinds::TestLink;

const std::filesystem::path Fixtures = std::filesystem::path(BRINDLE_FIXTURES_DIR) / "templates";

// A private copy of the fixture templates, so a test can change files after loading them.
class TemplateLibrary : public testing::Test {
 protected:
  void SetUp() override {
    testkinds::RegisterTestKinds();
    std::filesystem::copy(Fixtures / "Project", assets.Path() / "Project",
                          std::filesystem::copy_options::recursive);
    engine::Paths::SetAssetsDir(assets.Path());
  }
  void TearDown() override { engine::Paths::SetAssetsDir(std::nullopt); }

  testsupport::TempDir assets;
  engine::TemplateLibrary library;
};

TEST_F(TemplateLibrary, LoadsEachFileOnceAndPlacesCopies) {
  const engine::SceneObject* level = library.Get("Assets/Project/Prefabs/Level.prefab");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(library.Get("Assets/Project/Prefabs/Level.prefab"), level);
  EXPECT_TRUE(library.IsLoaded("Assets/Project/Prefabs/Piece.prefab"));  // nested, kept too
  // Level and the Piece nested in it; asking for Level a second time added no entry.
  EXPECT_EQ(library.Count(), 2u);

  // Once loaded, the files are no longer read.
  std::filesystem::remove_all(assets.Path() / "Project");
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  engine::SceneObject& battleRoot = scene.CreateObject("BattleRoot");
  engine::SceneObject* first = library.Instantiate("Assets/Project/Prefabs/Level.prefab", battleRoot);
  engine::SceneObject* second = library.Instantiate("Assets/Project/Prefabs/Level.prefab", battleRoot);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(battleRoot.Children().size(), 2u);
  // Each copy's controller points at its own entities, not the prototype's or the other copy's.
  EXPECT_EQ(first->GetComponent<TestLink>()->target.Get(), first->FindChild("Wall_1/Piece_1/Tip"));
  EXPECT_EQ(second->GetComponent<TestLink>()->target.Get(), second->FindChild("Wall_1/Piece_1/Tip"));
  // Component handles are redirected into the copy just as object handles are.
  EXPECT_EQ(second->GetComponent<TestLink>()->fields.Get(),
            second->FindChild("Coin_1")->GetComponent<TestFields>());

  // Piece was only loaded as part of Level, yet it can be placed with its file gone. Given a scene
  // instead of a parent object, the copy becomes the last root, after BattleRoot.
  engine::SceneObject* piece = library.Instantiate("Assets/Project/Prefabs/Piece.prefab", scene);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(scene.Roots().back().get(), piece);
}

TEST_F(TemplateLibrary, FailedLoadIsLoggedAndTriedAgainLater) {
  const auto file = assets.Path() / "Project/Prefabs/Later.prefab";
  // The string "x" cannot fill an integer field, so the load fails. The unnamed stream closes at
  // the end of the statement, so the text is on disk before Get reads it.
  std::ofstream(file) << R"({ "name": "Later", "components": [ { "kind": "TestFields", "count": "x" } ] })";
  engine::LogCapture log;
  // Silences printing only; the capture still receives the lines checked below.
  engine::Log::SetPrinting(false);
  EXPECT_EQ(library.Get("Assets/Project/Prefabs/Later.prefab"), nullptr);
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  EXPECT_EQ(library.Instantiate("Assets/Project/Prefabs/Nowhere.prefab", scene), nullptr);
  engine::Log::SetPrinting(true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Later.prefab: TestFields.count: expected an integer"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nowhere.prefab: no such file"));
  EXPECT_TRUE(scene.Roots().empty());

  // Opening the stream again truncates the file, so the same path now holds valid content. Get
  // succeeds only because the earlier failure was not remembered.
  std::ofstream(file) << R"({ "name": "Later", "components": [ { "kind": "TestFields", "count": 2 } ] })";
  const engine::SceneObject* later = library.Get("Assets/Project/Prefabs/Later.prefab");
  ASSERT_NE(later, nullptr);
  const auto* fields = later->GetComponent<TestFields>();
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->count, 2);
}

}  // namespace

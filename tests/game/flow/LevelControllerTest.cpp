/*
 * Checks how a level takes its colours from the distance covered, what its start registers, and
 * how it is removed. The fixture writes a prefab and a one-row table before it loads the battle,
 * since the level is built from both, and then waits for the controller. The tests either call the
 * blend function with their own stops or alter a copy of the row, initialise the controller again
 * and read the material colours back. The final test looks at the battle root itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/HtmlColor.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/EntityManager.h"
#include "game/flow/BattleObjRoot.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::LevelController;
using engine::Color;
using engine::LogLevel;
using engine::SceneObject;

constexpr Color A{1, 0, 0, 1};
constexpr Color B{0, 1, 0, 1};
constexpr Color C{0, 0, 1, 0};  // "0000ff00": the alpha channel blends too
// The same three colours in the same order as A, B and C, written as the hex text a table row
// holds.
const std::vector<std::string> Stops = {"ff0000", "00ff00", "0000ff00"};

// Linear blend of each channel: t = 0 gives p and t = 1 gives q. Mix(B, C, 0.5f) is {0, 0.5, 0.5,
// 0.5}, where the alpha falls halfway from 1 to 0.
Color Mix(Color p, Color q, float t) {
  return {p.r * (1 - t) + q.r * t, p.g * (1 - t) + q.g * t, p.b * (1 - t) + q.b * t, p.a * (1 - t) + q.a * t};
}

void ExpectColor(const std::optional<Color>& actual, Color expected) {
  // Leaves the helper before the empty optional would be dereferenced below.
  ASSERT_TRUE(actual.has_value());
  EXPECT_NEAR(actual->r, expected.r, 1e-5f);
  EXPECT_NEAR(actual->g, expected.g, 1e-5f);
  EXPECT_NEAR(actual->b, expected.b, 1e-5f);
  EXPECT_NEAR(actual->a, expected.a, 1e-5f);
}

// A level with a wall and a sausage human, its row's stops for the grass and the track.
constexpr const char* DressedLevel = R"({"name": "Dressed", "components": [{"kind": "LevelController"}],
  "children": [{"name": "Wall", "template": "Assets/Project/Prefabs/Entity/Wall.prefab", "position": [0, 0, 50]},
               {"name": "Human", "template": "Assets/Project/Prefabs/Entity/SausageHuman.prefab", "position": [0, 0, 30]},
               {"name": "Spare", "active": false,
                "children": [{"name": "Wall", "template": "Assets/Project/Prefabs/Entity/Wall.prefab"}]}]})";

class LevelControllerTest : public gametest::GameWorld {
 protected:
  // The bridge is installed before the component that uses it is added. The fixture keeps a shared
  // reference so that a test can read which ads were requested.
  void AddServices(SceneObject& entry) override {
    m_bridge = std::make_shared<Brindle::DesktopJavaBridge>();
    Brindle::Platform::UseBridge(m_bridge);
    entry.AddComponent<Brindle::Platform>();
  }
  void TearDown() override {
    // The world is taken down while the bridge is still installed, and only then is the bridge
    // removed.
    GameWorld::TearDown();
    Brindle::Platform::UseBridge(nullptr);
  }
  void SetUp() override {
    GameWorld::SetUp();
    WritePrefab("Dressed", DressedLevel);
    // The fields are separated by tabs: id 21, prefab "Dressed", three grass stops, one track
    // stop, a distance of 100 and the tree colour.
    SetLevelTable("21\tDressed\tff0000,00ff00,0000ff00\t00ff00\t100\t123456\n");
    m_player = &LoadBattle();
    m_controller = WaitForLevel();
    ASSERT_NE(m_controller, nullptr);
  }

  // Nothing is checked for null here, so the object, its renderer and the material index must
  // exist. The colour is returned by value, so a result saved earlier doesn't change when the
  // material does.
  static Color MaterialColor(const char* object, std::size_t index = 0) {
    return engine::World::Current()
        ->Find(object)
        ->GetComponent<engine::MeshRenderer>()
        ->Materials()[index]
        .color;
  }

  Brindle::Entity_Player* m_player = nullptr;
  LevelController* m_controller = nullptr;
  std::shared_ptr<Brindle::DesktopJavaBridge> m_bridge;
};

TEST_F(LevelControllerTest, StopsBlendAlongTheSegmentsOfTheLevel) {
  struct Case {
    int distance = 0;
    float progress = 0.0f;
    Color expected;
  };
  // Three stops make two segments, each distance / 2 long. At distance 100, progress 75 lies in
  // segment 1 at (75 - 50) / 50 = 0.5, halfway between B and C. At distance 7 the segments are 3
  // long, so progress 6 already reaches the last stop.
  const Case cases[] = {
      {100, 0.0f, A},                 // a new level: stop 0
      {100, 25.0f, Mix(A, B, 0.5f)},  // segments of 50
      {100, 75.0f, Mix(B, C, 0.5f)},
      {100, 100.0f, C},
      {100, 1e30f, C},             // far past the end, no overflowing index
      {7, 4.5f, Mix(B, C, 0.5f)},  // 7 / 2 is 3 in whole units: 4.5 is halfway through segment 1
      {7, 6.0f, C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + " progress " + std::to_string(c.progress));
    ExpectColor(m_controller->GradualColor(Stops, c.distance, c.progress, "GrassGradual"), c.expected);
  }
  // A single stop has no segment to divide by and is used at every progress; no stops give no
  // colour at all.
  ExpectColor(m_controller->GradualColor({"00ff00"}, 100, 75.0f, "GrassGradual"), B);
  EXPECT_FALSE(m_controller->GradualColor({}, 100, 75.0f, "GrassGradual").has_value());
}

TEST_F(LevelControllerTest, ASegmentBelowOneUnitOrANegativeProgressTakesTheLastStopAndWarnsOnce) {
  engine::LogCapture log;
  // With two segments, distance 1 gives 1 / 2 = 0 in whole units, and 0 and -50 give no positive
  // length either. NaN needs its own case because it compares false with everything, so a test for
  // "below zero" alone would let it through.
  for (const auto& [distance, progress] :
       {std::pair{1, 10.0f}, std::pair{0, 0.0f}, std::pair{-50, 10.0f}, std::pair{100, -5.0f},
        std::pair{100, std::numeric_limits<float>::quiet_NaN()}}) {
    ExpectColor(m_controller->GradualColor(Stops, distance, progress, "TrackGradual"), C);
  }
  // Five calls with the same label on the same controller add up to one warning, which keeps a bad
  // row from filling the log frame after frame.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(LevelControllerTest, AStopThatIsNoColourLeavesThePlaneAsItWas) {
  engine::LogCapture log;
  // Two stops make one segment of 100, so progress 75 needs both ends, and the valid first stop
  // can't stand in for the second.
  EXPECT_FALSE(m_controller->GradualColor({"ff0000", "nothex"}, 100, 75.0f, "GrassGradual").has_value());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "GrassGradual stop 1 \"nothex\" is no colour"));
  const Color before = MaterialColor("SceneGrass");
  // Config is copied, so the change to the row reaches the controller only through OnInit.
  Brindle::DRLevel row = m_controller->Config();
  row.SetGrassGradual({"zz"});
  m_controller->OnInit(row);
  EXPECT_EQ(MaterialColor("SceneGrass"), before);
}

TEST_F(LevelControllerTest, InitRegistersTheActiveEntitiesAndColoursPlanesAndTrees) {
  // Placed just now with the player at its birth point: the planes take stop 0.
  EXPECT_EQ(MaterialColor("SceneGrass"), A);
  // The track has a single stop, so it shows B wherever the player stands.
  EXPECT_EQ(MaterialColor("ScenePlane"), B);
  const Brindle::EntityManager& entities = *Brindle::EntityManager::Instance();
  EXPECT_EQ(entities.m_walls.size(), 1u) << "the inactive wall is left out";
  EXPECT_EQ(entities.m_sausageHuman.size(), 1u);

  // The tree colour goes to the first material named "Tree 1..." of each renderer only.
  Color tree;
  ASSERT_TRUE(engine::TryParseHtmlColor("#123456", tree));
  // TreeA's first material doesn't match and keeps its own colour, so its second is the first
  // match. TreeB matches at index 0, and the search ends there, leaving index 1 white.
  EXPECT_EQ(MaterialColor("Trees/TreeA", 0), (Color{0x6D / 255.0f, 0x4C / 255.0f, 0x41 / 255.0f, 1}));
  EXPECT_EQ(MaterialColor("Trees/TreeA", 1), tree);
  EXPECT_EQ(MaterialColor("Trees/TreeB", 0), tree);
  EXPECT_EQ(MaterialColor("Trees/TreeB", 1), Color::White());

  // Further down the track the grass blends; a row without track stops leaves the track alone.
  m_player->GetTransform().SetPosition(engine::Vec3{0, 0, 75});
  Brindle::DRLevel row = m_controller->Config();
  row.SetTrackGradual({});
  // The player's z is the progress: 75 of 100 with the row's three grass stops is halfway through
  // the second segment.
  m_controller->OnInit(row);
  EXPECT_EQ(MaterialColor("SceneGrass"), Mix(B, C, 0.5f));
  EXPECT_EQ(MaterialColor("ScenePlane"), B);
  EXPECT_EQ(m_controller->Id(), 21);
}

TEST_F(LevelControllerTest, AMissingPlaneOrMaterialIsNamedAndTheOtherStepsStillRun) {
  m_world->Find("SceneGrass")->GetComponent<engine::MeshRenderer>()->Materials().clear();
  m_world->Destroy(*m_world->Find("ScenePlane"));
  // Destruction is completed by a frame. Only then does the level manager look its scene objects
  // up again, so it no longer holds the removed plane when OnInit asks for it.
  Frame();
  Brindle::LevelManager::Instance()->GetSceneSpecificGo();
  engine::LogCapture log;
  Brindle::DRLevel row = m_controller->Config();
  // A different tree colour from the one set at loading, so the last check can't pass on the old
  // value.
  row.SetTreeColor("00ff00");
  m_controller->OnInit(row);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "SceneGrass has no material"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no ScenePlane"));
  EXPECT_EQ(MaterialColor("Trees/TreeB", 0), B) << "the trees are still coloured";
}

TEST_F(LevelControllerTest, DisposeTakesTheWholeLevelAway) {
  // The controller belongs to the object being destroyed, so m_controller can't be used
  // afterwards. The handle is taken beforehand and reads as empty once the object is gone.
  const engine::Handle<SceneObject> level(&m_controller->Owner());
  m_controller->OnDispose();
  Frame();
  EXPECT_FALSE(level.Get());
}

TEST_F(LevelControllerTest, TheBattleRootAsksForTheBottomBannerAndBecomesTheInstance) {
  ASSERT_EQ(m_bridge->ShownAds().size(), 1u);
  EXPECT_EQ(m_bridge->ShownAds()[0].type, static_cast<std::int32_t>(Brindle::AdsType::AT_Banner_Bottom));
  EXPECT_EQ(m_bridge->ShownAds()[0].placementId, "BattleObjRoot");
  ASSERT_NE(Brindle::BattleObjRoot::Instance(), nullptr);
  EXPECT_EQ(&Brindle::BattleObjRoot::Instance()->Owner(), m_world->Find("BattleRoot"));
  EXPECT_EQ(Brindle::LevelManager::Instance()->Root(), m_world->Find("BattleRoot"));
  // Destroying the root must also clear the static instance, or later callers would be given a
  // dangling pointer.
  m_world->Destroy(*m_world->Find("BattleRoot"));
  Frame();
  EXPECT_EQ(Brindle::BattleObjRoot::Instance(), nullptr);
}

}  // namespace

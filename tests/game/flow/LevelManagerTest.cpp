/*
 * Follows a level from its position in the table to its placement under the battle root, through
 * level changes, wrapping, bad positions, overlapping or failed loads and the delayed result form.
 * The fixture writes the prefabs and the table and records battle start and end events in one
 * list. Tests that depend on a stored position set it before loading the battle, because the
 * battle root reads it then. After each request they let loads and events finish before comparing
 * the recorded events with the levels in the scene.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormLogic.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/flow/GameEvents.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SettleViewData.h"
#include "shell/GameEntry.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::LevelManager;
using Brindle::SettleViewData;
using engine::LogLevel;
using TovikFrameWork::GlobalSettings;

// Three levels whose rows have the ids 11, 12 and 13, each with one wall; a level that is no
// object template's is "Missing", one without a controller "Bare".
constexpr const char* LevelTable =
    "11\tLevel_A\t\t\t100\t2e7d32\n"
    "12\tLevel_B\t\t\t100\t2e7d32\n"
    "13\tLevel_C\t\t\t100\t2e7d32\n"
    "14\tMissing\t\t\t100\t2e7d32\n"
    "15\tBare\t\t\t100\t2e7d32\n";

// The name is pasted into the JSON without escaping, so it must not contain quotes or backslashes.
// It becomes the root object's name, which PlacedLevels later reports.
std::string LevelDocument(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"kind": "LevelController"}],
    "children": [{"name": "Wall", "template": "Assets/Project/Prefabs/Entity/Wall.prefab", "position": [0, 0, 50]}]})";
}

class LevelManagerTest : public gametest::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    RecordSettleView();
    for (const char* name : {"Level_A", "Level_B", "Level_C"}) WritePrefab(name, LevelDocument(name));
    // Has a wall but no controller, so the prefab loads and is instantiated before the missing
    // controller can be noticed.
    WritePrefab(
        "Bare",
        R"({"name": "Bare", "children": [{"name": "Wall", "template": "Assets/Project/Prefabs/Entity/Wall.prefab"}]})");
    SetLevelTable(LevelTable);
    // Both captures are needed after this function has returned: the text is copied into the
    // handler, and the fixture outlives the bus's use of it. The controller is looked up when the
    // event is delivered, not when it is fired.
    auto record = [this](const std::string& what) {
      return appfw::EventHandler::Of([this, what](const auto&, auto&) {
        const Brindle::LevelController* controller = Levels().Controller();
        // A battle start names the row its controller was initialised with.
        m_events.push_back(
            what == "start" && controller != nullptr ? "start " + std::to_string(controller->Id()) : what);
      });
    };
    // Subscribed before a test loads the battle, so the very first start is recorded too.
    Brindle::GameEntry::Event()->Subscribe(Kex::BattleEndEventArgs::EventId, record("end"));
    Brindle::GameEntry::Event()->Subscribe(Kex::battleStartEventArgs::EventId, record("start"));
  }

  static LevelManager& Levels() { return *LevelManager::Instance(); }
  // Fetched anew on each call, so a read after GlobalSettings::Load sees the loaded values.
  static TovikFrameWork::GameSettings& Tuning() { return GlobalSettings::Instance()->Game(); }

  // Frames until no load is waiting or waiting to be delivered, and the events went out.
  void Settle() {
    // Both counts have to be zero: a finished load leaves the first count while its callback is
    // still outstanding. The two frames afterwards let the events queued by that callback reach
    // the handlers.
    PumpUntil([] {
      const appfw::ResourceComponent* resource = Brindle::GameEntry::Resource();
      return resource->LoadingCount() == 0 && resource->CompletedCount() == 0;
    });
    Frame(2);
  }

  // The levels under the battle root, by name.
  std::vector<std::string> PlacedLevels() const {
    std::vector<std::string> names;
    for (const auto& child : m_world->Find("BattleRoot")->Children()) {
      // A destroyed level can still hang under the root until its removal is completed, and it
      // must not count as placed.
      if (!child->IsDestroying()) names.push_back(child->Name());
    }
    return names;
  }

  std::vector<std::string> m_events;
};

TEST_F(LevelManagerTest, BattleRootEntersTheStoredRowAndALevelChangeAnnouncesTheEndBeforeTheNewStart) {
  // CurLeveId is a position counted from zero, not the id in the row: position 1 is the second
  // row, whose id is 12.
  Tuning().CurLeveId = 1;
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);
  Settle();
  // The first level after start-up only starts.
  EXPECT_EQ(m_events, (std::vector<std::string>{"start 12"}));
  EXPECT_EQ(PlacedLevels(), (std::vector<std::string>{"Level_B"}));
  EXPECT_EQ(Brindle::EntityManager::Instance()->m_walls.size(), 1u) << "the level's entities are registered";

  Levels().EnterLevel(2);
  // The old controller is let go when the change is requested, not when the new level arrives, so
  // code running in between has to expect null.
  EXPECT_EQ(Levels().Controller(), nullptr) << "nothing is loaded while the next level loads";
  Settle();
  EXPECT_EQ(m_events, (std::vector<std::string>{"start 12", "end", "start 13"}));
  EXPECT_EQ(PlacedLevels(), (std::vector<std::string>{"Level_C"}));
  EXPECT_EQ(Brindle::EntityManager::Instance()->m_walls.size(), 1u) << "the old level's wall is forgotten";
  EXPECT_EQ(Levels().SceneGrass(), m_world->Find("SceneGrass"));
  EXPECT_EQ(Levels().ScenePlane(), m_world->Find("ScenePlane"));
}

TEST_F(LevelManagerTest, NextLevelWrapsToTheFirstRowKeepsCountingAndSaves) {
  // Cut to three rows so that position 2 is the last one. With the full table the next row would
  // be the one whose prefab doesn't exist.
  SetLevelTable("11\tLevel_A\t\t\t100\t2e7d32\n12\tLevel_B\t\t\t100\t2e7d32\n13\tLevel_C\t\t\t100\t2e7d32\n");
  Tuning().CurLeveId = 2;
  Tuning().CurLevel = 7;
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);

  Levels().EnterNextLevel();
  // Position 2 + 1 is past the last row and wraps to 0, while the count of levels played goes from
  // 7 to 8 and doesn't wrap.
  EXPECT_EQ(Tuning().CurLeveId, 0);
  EXPECT_EQ(Tuning().CurLevel, 8);
  Settle();
  EXPECT_EQ(PlacedLevels(), (std::vector<std::string>{"Level_A"}));
  // The new position is on disk.
  Tuning().CurLeveId = 5;
  Tuning().CurLevel = 99;
  // The values in memory were just overwritten, so 0 and 8 can only come back from the file.
  GlobalSettings::Load();
  EXPECT_EQ(Tuning().CurLeveId, 0);
  EXPECT_EQ(Tuning().CurLevel, 8);

  // A restart plays the same row again without counting.
  Levels().RestartLevel();
  Settle();
  EXPECT_EQ(Tuning().CurLevel, 8);
  EXPECT_EQ(Levels().Controller()->Id(), 11);
  EXPECT_EQ(m_events.back(), "start 11");
}

TEST_F(LevelManagerTest, AStoredRowPastAShortenedTableEntersTheFirstRowAndStoresIt) {
  // The table has five rows at positions 0 to 4, so 7 is out of range. Only the position is
  // corrected; the level count of 9 is kept.
  Tuning().CurLeveId = 7;
  Tuning().CurLevel = 9;
  engine::LogCapture log;
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "stored level row 7"));
  EXPECT_EQ(Levels().Controller()->Id(), 11);
  // A value that is neither the old 7 nor the expected 0, so the load that follows proves the
  // corrected position was written.
  Tuning().CurLeveId = 3;
  GlobalSettings::Load();
  EXPECT_EQ(Tuning().CurLeveId, 0);
  EXPECT_EQ(Tuning().CurLevel, 9);
}

TEST_F(LevelManagerTest, APositionOutsideTheTableChangesNothing) {
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);
  Settle();
  const Brindle::LevelController* current = Levels().Controller();
  // 5 is one past the last position and -1 lies just below the first, so both edges are covered.
  for (const int id : {5, -1}) {
    engine::LogCapture log;
    Levels().EnterLevel(id);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "level position " + std::to_string(id) + " is outside")) << id;
    Settle();
    // The same pointer means that the running level was neither replaced nor reloaded. The event
    // list below confirms that no end was announced.
    EXPECT_EQ(Levels().Controller(), current) << id;
  }
  EXPECT_EQ(m_events, (std::vector<std::string>{"start 11"}));
}

TEST_F(LevelManagerTest, OfTwoLoadsInFlightOnlyTheNewestIsPlaced) {
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);
  Settle();
  Levels().EnterLevel(1);
  // No frame runs between the two requests, so the first load can't have been delivered yet. Its
  // result is dropped when it arrives. There is one "end" only, because the first request had
  // already taken the old level away.
  Levels().EnterLevel(2);
  Settle();
  EXPECT_EQ(PlacedLevels(), (std::vector<std::string>{"Level_C"}));
  EXPECT_EQ(m_events, (std::vector<std::string>{"start 11", "end", "start 13"}));
}

TEST_F(LevelManagerTest, AFailedLoadOrATemplateWithoutControllerLeavesNoLevel) {
  LoadBattle();
  ASSERT_NE(WaitForLevel(), nullptr);
  Settle();
  {
    engine::LogCapture log;
    // Position 3 is the row whose prefab was never written. The previous level is removed before
    // the load fails, so nothing is left under the root.
    Levels().EnterLevel(3);
    Settle();
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "levelScene is load fail name :Assets/Project/Prefabs/Missing.prefab"));
    EXPECT_TRUE(PlacedLevels().empty());
  }
  {
    engine::LogCapture log;
    // Position 4 loads successfully, but its copy has no controller that could dispose of it, so
    // the level manager has to destroy the copy itself.
    Levels().EnterLevel(4);
    Settle();
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "m_curLevelController is null name :Assets/Project/Prefabs/Bare.prefab"));
    EXPECT_TRUE(PlacedLevels().empty()) << "the copy nothing could remove is gone";
    EXPECT_TRUE(Brindle::EntityManager::Instance()->m_walls.empty()) << "its entities were never registered";
  }
  // Neither announced a start; the next good level does.
  EXPECT_EQ(m_events, (std::vector<std::string>{"start 11", "end"}));
  // A failed load must not block later ones, so a good position is entered from the empty state.
  Levels().EnterLevel(0);
  Settle();
  EXPECT_EQ(m_events.back(), "start 11");
}

TEST_F(LevelManagerTest, TheResultFormOpensAfterTheWinOrFailDelayWithTheCrashCallbacks) {
  struct Case {
    bool isWin;
    float winDelay;
    float failDelay;
  };
  // Delays in frames of 1/60 s: 0.5 s is 30 frames, 1 s 60.
  for (const Case c : {Case{true, 0.5f, 1.0f}, Case{false, 1.0f, 0.5f}}) {
    SCOPED_TRACE(c.isWin ? "won" : "failed");
    appfw::UiComponent* ui = Brindle::GameEntry::UI();
    const std::string form = "Assets/Project/UI/UIPrefabs/Settle/SettleView.prefab";
    // The form left open by the first pass would make the "too early" check fail in the second.
    if (appfw::UiFormHandle* open = ui->GetUiForm(form)) ui->CloseUiForm(open);
    gametest::RecordingSettleView::opened = nullptr;
    Tuning().SettleWinShowTime = c.winDelay;
    Tuning().SettleFailShowTime = c.failDelay;
    int reborn = 0;
    int restart = 0;
    if (c.isWin) {
      Levels().ToSettle(true, {}, {});
    } else {
      Levels().ToSettle(
          false, [&reborn] { ++reborn; }, [&restart] { ++restart; });
    }
    // 27 frames are 0.45 s and 6 more make 0.55 s, which leaves three frames on either side of the
    // 0.5 s delay for rounding in the summed frame times.
    Frame(27);
    EXPECT_FALSE(ui->IsLoadingUiForm(form) || ui->HasUiForm(form)) << "too early";
    Frame(6);
    EXPECT_TRUE(ui->IsLoadingUiForm(form) || ui->HasUiForm(form)) << "0.55 s later";
    // The form loads asynchronously, so the recorded data appears some frames after the request.
    // The pointer was cleared above, so it can't be the previous pass's data.
    ASSERT_TRUE(PumpUntil([] { return gametest::RecordingSettleView::opened != nullptr; }));
    const SettleViewData& data = *gametest::RecordingSettleView::opened;
    EXPECT_EQ(data.isWin, c.isWin);
    // Empty callbacks passed for a win must arrive empty, so that the form can test them before
    // calling.
    EXPECT_EQ(static_cast<bool>(data.ReBorn), !c.isWin);
    EXPECT_EQ(static_cast<bool>(data.ReStart), !c.isWin);
    if (!c.isWin) {
      data.ReBorn();
      data.ReStart();
      EXPECT_EQ(reborn, 1);
      EXPECT_EQ(restart, 1);
    }
  }
}

}  // namespace

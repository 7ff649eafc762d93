/*
 * Exercises the game state holder and the event helpers against a real event bus. A state change
 * or a publish only queues an event, and the bus delivers it while a frame runs, so the tests
 * subscribe, fire, run a frame and then look at what the handlers recorded. The fixture clears the
 * process-wide managers and settings around each test. The last test uses no fixture, because it
 * needs the bus to be absent.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/event/EventComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "game/flow/CrazyBuffInf.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameMaster.h"
#include "shell/GameEntry.h"
#include "tests/support/TempDir.h"

namespace {

using Brindle::EnumGameState;
using Brindle::GameMaster;

constexpr float Frame = 1.0f / 60.0f;

// A started entry with an event bus, as the start-up scene has them.
class GameMasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Managers and settings outlive a single test, so they are dropped before the entry is
    // created; otherwise a state left by an earlier test would show up as the starting state.
    Brindle::RegisterGameTypes();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::SceneObject& entry = m_world.CreateScene("Launcher").CreateObject("GameEntry");
    entry.AddComponent<Brindle::GameEntry>();
    m_bus = &entry.AddComponent<appfw::EventComponent>();
    // The entry is started by a frame. The assertion after it confirms that the static accessor
    // now returns this fixture's bus, the one the tests subscribe to.
    m_world.RunFrame(Frame);
    ASSERT_EQ(Brindle::GameEntry::Event(), m_bus);
  }
  void TearDown() override {
    // The members are destroyed after TearDown, so the managers are reset while the world still
    // exists.
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  // Declared before the world so that the directory outlives it.
  testsupport::TempDir m_data;
  engine::World m_world;
  appfw::EventComponent* m_bus = nullptr;
};

TEST_F(GameMasterTest, StartsInWaitAndAnnouncesEachChangeOnTheNextUpdate) {
  GameMaster* master = GameMaster::Instance();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->CurGameState(), EnumGameState::Wait);

  std::vector<EnumGameState> seen;
  std::vector<int> senders;
  // The handler asks the manager for the state at delivery time, which is how the test can tell
  // that both deliveries came after the second change.
  const auto handler = appfw::EventHandler::Of([&](const appfw::EventSender& sender, appfw::GameEventArgs&) {
    seen.push_back(GameMaster::Instance()->CurGameState());
    senders.push_back(std::any_cast<int>(sender));
  });
  m_bus->Subscribe(Kex::GameStateChangeEventArgs::EventId, handler);

  // Two changes before the bus updates: the state changes at once, both announcements arrive
  // later, and both handlers read the later state.
  master->ChangeStage(EnumGameState::Runing);
  // The queue doesn't merge the two changes: Wait to Runing and Runing to Settle each leave one
  // event, and both are delivered in the next frame.
  master->ChangeStage(EnumGameState::Settle);
  EXPECT_EQ(master->CurGameState(), EnumGameState::Settle);
  EXPECT_TRUE(seen.empty());
  m_world.RunFrame(Frame);
  EXPECT_EQ(seen, (std::vector<EnumGameState>{EnumGameState::Settle, EnumGameState::Settle}));
  // The sender is the event's own id, held as an int. Another type in it would make the any_cast
  // in the handler throw.
  EXPECT_EQ(senders, (std::vector<int>(2, Kex::GameStateChangeEventArgs::EventId)));

  // Setting the current state again fires nothing.
  master->ChangeStage(EnumGameState::Settle);
  m_world.RunFrame(Frame);
  // The count is still the two from before, although another frame has run.
  EXPECT_EQ(seen.size(), 2u);
  // The handler refers to local vectors, so it is taken off the bus before they go out of scope.
  // Removal needs the same handler object that was subscribed.
  m_bus->Unsubscribe(Kex::GameStateChangeEventArgs::EventId, handler);
}

TEST_F(GameMasterTest, EventIdsDifferPairwiseAndAreStable) {
  const std::vector<int> ids = {
      Kex::battleStartEventArgs::EventId,     Kex::BattleEndEventArgs::EventId,
      Kex::GameStateChangeEventArgs::EventId, Kex::KillHumanEventArgs::EventId,
      Kex::TargetNumChangeEventArgs::EventId, Kex::GoldGetEventArgs::EventId,
      Kex::LevelScoreAddEventArgs::EventId,   Kex::CrazyBuffChangeEventArgs::EventId};
  // A set drops duplicates, so its size equals the list's only if all eight ids differ.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
  // Asking again for a known name must return the id already given, not a new one.
  EXPECT_EQ(appfw::EventIds::Allocate("Kex.GoldGetEventArgs"), Kex::GoldGetEventArgs::EventId);
  // An instance answers with its class's id.
  Kex::GoldGetEventArgs args;
  EXPECT_EQ(args.Id(), Kex::GoldGetEventArgs::EventId);
}

TEST_F(GameMasterTest, PayloadsArriveAndThePooledObjectComesBackCleared) {
  std::optional<int> gold;
  std::shared_ptr<Brindle::CrazyBuffInf> buff;
  Kex::GoldGetEventArgs* delivered = nullptr;
  m_bus->Subscribe(Kex::GoldGetEventArgs::EventId,
                   appfw::EventHandler::Of([&](const appfw::EventSender&, appfw::GameEventArgs& e) {
                     auto& args = static_cast<Kex::GoldGetEventArgs&>(e);
                     // any_cast needs the exact type that was published, so the literal 5 has to
                     // be read as int.
                     gold = std::any_cast<int>(args.UserData());
                     delivered = &args;
                   }));
  m_bus->Subscribe(Kex::CrazyBuffChangeEventArgs::EventId,
                   appfw::EventHandler::Of([&](const appfw::EventSender&, appfw::GameEventArgs& e) {
                     // The copied shared_ptr shares ownership, so the buff stays alive after the
                     // event has dropped its own reference.
                     buff = std::any_cast<std::shared_ptr<Brindle::CrazyBuffInf>>(
                         static_cast<Kex::CrazyBuffChangeEventArgs&>(e).UserData());
                   }));

  Kex::Publish<Kex::GoldGetEventArgs>(5);
  Kex::Publish<Kex::CrazyBuffChangeEventArgs>(std::make_shared<Brindle::CrazyBuffInf>(true, true, 3.5f));
  m_world.RunFrame(Frame);

  // An optional without a value compares unequal to 5, so this also fails when the handler never
  // ran.
  ASSERT_EQ(gold, 5);
  ASSERT_TRUE(buff);
  EXPECT_TRUE(buff->IsCrazy);
  EXPECT_TRUE(buff->IsTemp);
  EXPECT_FLOAT_EQ(buff->TotalTime, 3.5f);
  // The receiver may keep the payload, not the argument object: it is back in the pool, cleared,
  // and the next Create hands out the same object.
  ASSERT_NE(delivered, nullptr);
  EXPECT_FALSE(delivered->UserData().has_value());
  Kex::GoldGetEventArgs* reused = Kex::GoldGetEventArgs::Create(1);
  EXPECT_EQ(reused, delivered);
  // The object was taken from the pool only to compare its address, so it is handed back here.
  appfw::ReferencePool::Release(reused);
}

TEST(GameEventsWithoutBus, PublishingIsDroppedWithAWarning) {
  // Publishing looks for the bus through this accessor, so the case means something only while no
  // started entry is left from another test.
  ASSERT_EQ(Brindle::GameEntry::Event(), nullptr);
  engine::LogCapture log;
  Kex::Publish<Kex::KillHumanEventArgs>();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Kex.KillHumanEventArgs"));
}

}  // namespace

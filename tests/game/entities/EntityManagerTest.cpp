/*
 * Checks how the entity manager registers, ticks and disposes entities. Counting subclasses stand
 * in for the player, human and coin, so each call the manager makes shows up as a number. Humans
 * also copy the player's counts when they are called, which reveals the order of calls within a
 * frame. Ticks depend on the game state, so a test sets Runing before it expects any.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BaseEntity;
using Brindle::EntityManager;
using Brindle::EnumGameState;
using engine::Handle;
using engine::SceneObject;

// Counts the calls the manager makes.
struct Calls {
  int init = 0;
  int update = 0;
  int fixedUpdate = 0;
  int reset = 0;
  int dispose = 0;
};

// None of the overrides calls its base, so the real player's behaviour stays out and only the
// manager's calls leave a trace.
class CountingPlayer : public Brindle::Entity_Player {
 public:
  Calls calls;
  void OnInit() override { ++calls.init; }
  void OnUpdate() override { ++calls.update; }
  void OnFixedUpdate() override { ++calls.fixedUpdate; }
  void Reset() override { ++calls.reset; }
};

// Counts like the player's double, but its OnDispose also passes the call on, because a test needs
// the object really destroyed.
class CountingHuman : public Brindle::Entity_SausageHuman {
 public:
  Calls calls;
  // The player's calls, when set: what they were when this human was ticked or disposed.
  const Calls* player = nullptr;
  // Copies, not pointers: each entry keeps the player's counts as they stood at that moment.
  std::vector<Calls> playerSeen;
  void OnInit() override { ++calls.init; }
  void OnUpdate() override {
    ++calls.update;
    if (player != nullptr) playerSeen.push_back(*player);
  }
  void OnFixedUpdate() override { ++calls.fixedUpdate; }
  void OnDispose() override {
    ++calls.dispose;
    if (player != nullptr) playerSeen.push_back(*player);
    // Without the base call the human's object would stay in the scene after Dispose.
    Entity_SausageHuman::OnDispose();
  }
};

// Shows that a pickup gets its OnInit on registration but no ticks afterwards.
class CountingCoin : public Brindle::Entity_Coin {
 public:
  Calls calls;
  void OnInit() override { ++calls.init; }
  void OnUpdate() override { ++calls.update; }
};

class EntityManagerTest : public gametest::GameWorld {
 protected:
  // Dereferences the instance unchecked, so a manager must already exist when a test calls this.
  static EntityManager& Entities() { return *EntityManager::Instance(); }

  // Creates the object and its component only; registering it with the manager is left to the
  // test.
  template <class T>
  T& Make(const char* name) {
    return m_battle->CreateObject(name).AddComponent<T>();
  }
  CountingPlayer& MakePlayer() {
    auto& player = Make<CountingPlayer>("Player");
    Entities().SetPlayer(&player);
    return player;
  }
};

// Goes through the three idle states, then Runing, then back to Wait, to show that ticking both
// starts and stops with the state.
TEST_F(EntityManagerTest, TicksThePlayerAndHumansOnlyWhileRuning) {
  CountingPlayer& player = MakePlayer();
  EXPECT_EQ(player.calls.init, 1) << "SetPlayer runs the player's OnInit";
  EXPECT_EQ(Entities().Player(), &player);
  auto& human = Make<CountingHuman>("Human");
  Entities().AddEntity(&human);

  for (const EnumGameState state : {EnumGameState::Wait, EnumGameState::Settle, EnumGameState::Stop}) {
    SetState(state);
    Frame(10);
  }
  EXPECT_EQ(player.calls.update + player.calls.fixedUpdate + human.calls.update + human.calls.fixedUpdate, 0);

  SetState(EnumGameState::Runing);
  human.player = &player.calls;
  Frame(10);
  EXPECT_EQ(player.calls.update, 10);
  EXPECT_EQ(human.calls.update, 10);
  ASSERT_EQ(human.playerSeen.size(), 10u);
  for (std::size_t i = 0; i < human.playerSeen.size(); ++i) {
    // In frame 0 the human must already see a player count of 1. If humans were ticked first it
    // would see 0.
    EXPECT_EQ(human.playerSeen[i].update, static_cast<int>(i) + 1)
        << "the player is ticked first, frame " << i;
  }
  // Fixed steps need not match frames one to one, so the test asks only that some ran and that
  // both entities got the same number.
  EXPECT_GT(player.calls.fixedUpdate, 0);
  EXPECT_EQ(human.calls.fixedUpdate, player.calls.fixedUpdate);

  SetState(EnumGameState::Wait);
  const Calls before = human.calls;
  Frame(10);
  EXPECT_EQ(human.calls.update, before.update);
  EXPECT_EQ(human.calls.fixedUpdate, before.fixedUpdate);
}

// Follows one manager through a level, its disposal and the start of the next level.
TEST_F(EntityManagerTest, RegistrationListsByTypeAndDisposeClearsForTheNextLevel) {
  CountingPlayer& player = MakePlayer();
  auto& human = Make<CountingHuman>("Human");
  auto& coin = Make<CountingCoin>("Coin");
  auto& wall = Make<Brindle::Entity_Wall>("Wall");
  // Handles are taken now because the human's object is destroyed later, and its reference cannot
  // tell whether it is still there.
  const Handle<SceneObject> humanObject(&human.Owner());
  const Handle<SceneObject> wallObject(&wall.Owner());

  // The level's list, with an empty slot and a human listed twice.
  const std::vector<BaseEntity*> level = {&coin, nullptr, &human, &wall, &human};
  Entities().AddEntity(level);
  EXPECT_EQ(coin.calls.init, 1);
  // Duplicates are kept: each listing runs OnInit again and adds its own entry.
  EXPECT_EQ(human.calls.init, 2);
  ASSERT_EQ(Entities().m_sausageHuman.size(), 2u);
  EXPECT_EQ(Entities().m_sausageHuman[0].Get(), &human);
  EXPECT_EQ(Entities().m_sausageHuman[1].Get(), &human);
  ASSERT_EQ(Entities().m_walls.size(), 1u);
  EXPECT_EQ(Entities().m_walls[0].Get(), &wall);
  // The cast selects the overload for a single entity; a null one is ignored, as in the list.
  Entities().AddEntity(static_cast<BaseEntity*>(nullptr));

  SetState(EnumGameState::Runing);
  Frame(3);
  EXPECT_EQ(human.calls.update, 6) << "listed twice, ticked twice a frame";
  EXPECT_EQ(coin.calls.update, 0) << "pickups are never ticked";

  // Dispose: the player is reset, then every listed human disposed (twice here), walls forgotten
  // but left standing, and the manager stays registered.
  human.player = &player.calls;
  Entities().Dispose();
  EXPECT_EQ(player.calls.reset, 1);
  // The base OnDispose thus runs twice on one object within a frame and has to cope with that.
  EXPECT_EQ(human.calls.dispose, 2);
  ASSERT_FALSE(human.playerSeen.empty());
  // The human was linked to the player's counts only after the ticks, so the entries seen here
  // come from its disposal.
  EXPECT_EQ(human.playerSeen.back().reset, 1) << "the player is reset before the humans go";
  EXPECT_TRUE(Entities().m_sausageHuman.empty());
  EXPECT_TRUE(Entities().m_walls.empty());
  EXPECT_EQ(EntityManager::Instance(), &Entities());
  EXPECT_NE(std::find(TovikFrameWork::IManager<>::list.begin(), TovikFrameWork::IManager<>::list.end(),
                      EntityManager::Instance()),
            TovikFrameWork::IManager<>::list.end());
  // Destruction takes effect with this frame, so the human reference must not be used below.
  Frame();
  EXPECT_FALSE(humanObject) << "disposed humans are destroyed";
  EXPECT_TRUE(wallObject);

  // The next level's human is ticked by the same manager.
  const int playerUpdates = player.calls.update;
  auto& next = Make<CountingHuman>("NextHuman");
  Entities().AddEntity(&next);
  Frame(2);
  EXPECT_EQ(next.calls.update, 2);
  // The player stays registered through Dispose and needs no second SetPlayer for the next level.
  EXPECT_EQ(player.calls.update, playerUpdates + 2);
}

// Objects may be destroyed without the manager being told; its entries must then read as null and
// be passed over.
TEST_F(EntityManagerTest, EntitiesGoneFromTheSceneAreSkipped) {
  CountingPlayer& player = MakePlayer();
  auto& gone = Make<CountingHuman>("Gone");
  auto& kept = Make<CountingHuman>("Kept");
  Entities().AddEntity(&gone);
  Entities().AddEntity(&kept);
  SetState(EnumGameState::Runing);

  // A level torn down under the manager (its objects destroyed) leaves no dangling entries.
  m_world->Destroy(gone.Owner());
  m_world->Destroy(player.Owner());
  Frame(2);
  EXPECT_EQ(kept.calls.update, 2);
  EXPECT_EQ(Entities().Player(), nullptr);

  // Clearing without a player still clears the humans.
  Entities().ClearEntity();
  EXPECT_EQ(kept.calls.dispose, 1);
  EXPECT_TRUE(Entities().m_sausageHuman.empty());
}

TEST_F(EntityManagerTest, TypeCodeWithoutItsClassJoinsNoList) {
  // The type code is an editor field, so an object may carry one its class does not have.
  auto& impostor = Make<BaseEntity>("Impostor");
  // The code claims a human but the class is a plain BaseEntity. Listing it by code alone would
  // put a non-human among the humans.
  impostor.EntityType = Brindle::EnumEntityObject::SausageHuman;
  // Opened before the call so that the warning, which names the object, is captured.
  engine::LogCapture log;
  Entities().AddEntity(&impostor);
  EXPECT_TRUE(Entities().m_sausageHuman.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Impostor"));
}

}  // namespace

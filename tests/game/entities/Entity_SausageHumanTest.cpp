/*
 * Plays the human prefab inside a real one-level battle and checks when it starts running, how it
 * drops coins on a timer, how its ragdoll switches, and what stops a drop. The fixture writes a
 * level holding one human, loads the battle and waits for that level to be placed, so each test
 * begins with a live human standing at z = 20. Frames last 1/60 s, so elapsed time and expected
 * coin counts follow from the number of frames run. Some tests also place loose copies of the
 * prefab directly in the battle scene.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/Animator.h"
#include "framework/GlobalSettings.h"
#include "framework/TimerManager.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_SausageHuman.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::Entity_SausageHuman;
using Brindle::EnumGameState;
using engine::SceneObject;
using engine::Vec3;

constexpr const char* HumanPrefab = "Assets/Project/Prefabs/Entity/SausageHuman.prefab";

// A level with one human 20 units down the track, facing the player.
constexpr const char* HumanLevel = R"({"name": "HumanLevel", "components": [{"kind": "LevelController"}],
  "children": [{"name": "Human", "template": "Assets/Project/Prefabs/Entity/SausageHuman.prefab",
                "position": [0, 0, 20], "euler": [0, 180, 0]}]})";

// Returns the live global settings by reference, so a test can change a value in place. GameWorld
// clears the instance before and after each test.
TovikFrameWork::GameSettings& Tuning() {
  return TovikFrameWork::GlobalSettings::Instance()->Game();
}

class EntitySausageHumanTest : public gametest::GameWorld {
 protected:
  void SetUp() override {
    // The base must run first, because it creates the assets folder and the table component used
    // below. The prefab and the level row must both exist before LoadBattle, since the battle root
    // enters the stored level at its start.
    GameWorld::SetUp();
    WritePrefab("HumanLevel", HumanLevel);
    // The columns are id, path, grass colours, track colours, distance and tree colour. The path
    // names the prefab just written, and both colour lists are left empty.
    SetLevelTable("1\tHumanLevel\t\t\t100\t2e7d32\n");
    m_player = &LoadBattle();
    ASSERT_NE(WaitForLevel(), nullptr);
    // The controller is a component of the level's root object, so its owner is the object under
    // which the human, and later the dropped coins, are found.
    m_level = &Brindle::LevelManager::Instance()->Controller()->Owner();
    m_human = m_level->FindChild("Human")->GetComponent<Entity_SausageHuman>();
    ASSERT_NE(m_human, nullptr);
  }

  // The human starts at z = 20, so the gap to it is 20 - z: PlayerAt(15) leaves 5 units.
  void PlayerAt(float z) { m_player->GetTransform().SetPosition(Vec3{0, 0, z}); }

  // The active coins under the level, dropped ones included.
  std::vector<SceneObject*> Coins() const {
    std::vector<Brindle::Entity_Coin*> coins;
    m_level->GetComponentsInChildren(coins);
    std::vector<SceneObject*> objects;
    objects.reserve(coins.size());
    for (auto* coin : coins) objects.push_back(&coin->Owner());
    return objects;
  }

  // Starts the human's run: the player steps just inside the warning distance.
  void StartRun() {
    SetState(EnumGameState::Runing);
    // With a warning distance of 10 this is z = 10.5, a gap of 9.5. The extra half unit matters
    // because a gap equal to the distance does not start the run.
    PlayerAt(20.0f - Tuning().SausageHumanWarningSzie + 0.5f);
    Frame();
    ASSERT_TRUE(m_human->IsRun());
  }

  // These point into m_world, which owns the objects. m_human must not be used once ClearEntity
  // has destroyed the human.
  Brindle::Entity_Player* m_player = nullptr;
  SceneObject* m_level = nullptr;
  Entity_SausageHuman* m_human = nullptr;
};

TEST_F(EntitySausageHumanTest, RegisteredIdleAndRunsOnceThePlayerIsStrictlyInsideTheWarningDistance) {
  // Fixed at 10 so that the positions below have known gaps: z = 10 is exactly on the limit and z
  // = 10.01 leaves 9.99.
  Tuning().SausageHumanWarningSzie = 10.0f;
  SceneObject& emoji = *m_human->Owner().FindChild("Emoji");
  auto* animator = m_human->GetComponent<engine::Animator>();
  ASSERT_EQ(Brindle::EntityManager::Instance()->m_sausageHuman.size(), 1u);
  EXPECT_EQ(m_human->moveController.m_curSpeed, Tuning().SausageHumanRunSpeed);
  EXPECT_EQ(animator->CurrentState(0), Entity_SausageHuman::IdleState);
  EXPECT_FALSE(emoji.ActiveSelf());

  // Not while the run has not started, even inside the distance.
  PlayerAt(15.0f);
  Frame(3);
  EXPECT_FALSE(m_human->IsRun());

  SetState(EnumGameState::Runing);
  PlayerAt(10.0f);  // exactly the warning distance away
  Frame(3);
  EXPECT_FALSE(m_human->IsRun());
  EXPECT_EQ(m_human->TimerId(), 0);

  PlayerAt(10.01f);
  Frame();
  ASSERT_TRUE(m_human->IsRun());
  EXPECT_TRUE(emoji.ActiveSelf());
  EXPECT_EQ(animator->CurrentState(0), Entity_SausageHuman::RunState);
  // The level places the human turned by 180 degrees, towards the player. Starting the run turns
  // it round to +z, so that it flees down the track.
  EXPECT_NEAR(engine::Vec3::Distance(m_human->GetTransform().Forward(), Vec3{0, 0, 1}), 0.0f, 1e-5f)
      << "turned to face the run";
  EXPECT_EQ(m_human->moveController.MoveDir(), (Vec3{0, 0, 1}));
  const std::int32_t timer = m_human->TimerId();
  EXPECT_GT(timer, 0);

  // Once only: a second registration keeps the run flag, and the check never fires again.
  m_human->OnInit();
  Frame(3);
  EXPECT_TRUE(m_human->IsRun());
  EXPECT_EQ(m_human->TimerId(), 0) << "registration forgets the timer id";
  EXPECT_EQ(animator->CurrentState(0), Entity_SausageHuman::IdleState) << "no second run started";
}

TEST_F(EntitySausageHumanTest, DropsFiveCoinsOverTwoAndAHalfSecondsAndAKillEndsTheDrops) {
  StartRun();
  const Vec3 at = m_human->GetTransform().Position();
  // Drops come every half second, counted from the frame in which StartRun triggered the run. The
  // checks sit 0.05 s to either side of a drop, so a small rounding error in the timer cannot
  // change the count.
  Frame(27);  // 0.45 s into the run
  EXPECT_TRUE(Coins().empty());
  Frame(6);  // 0.55 s
  ASSERT_EQ(Coins().size(), 1u);
  SceneObject& first = *Coins().front();
  EXPECT_EQ(first.Parent(), m_level);
  EXPECT_TRUE(first.ActiveInHierarchy());
  EXPECT_EQ(first.GetTransform().Position().x, at.x);
  // The human keeps running towards larger z after the drop, so the coin may be level with it or
  // behind it. Its x is compared exactly because the run goes straight along z.
  EXPECT_LE(first.GetTransform().Position().z, m_human->GetTransform().Position().z);

  Frame(120);  // 2.55 s
  EXPECT_EQ(Coins().size(), 5u);
  Frame(60);
  EXPECT_EQ(Coins().size(), 5u) << "the timer ends after five drops";
  // Its timer already ended: removing it again does nothing.
  m_human->Death();
  Frame();
  EXPECT_EQ(Coins().size(), 5u);
}

TEST_F(EntitySausageHumanTest, KillRemovesThePendingDropsAndTheDroppedCoinsStay) {
  StartRun();
  Frame(66);  // 1.1 s: two coins out
  ASSERT_EQ(Coins().size(), 2u);
  m_human->Death();
  // The drops stop even outside a run: the timer is not tied to the game state.
  SetState(EnumGameState::Wait);
  // Three seconds, well beyond the 1.4 s that the remaining three drops would have needed.
  Frame(180);
  EXPECT_EQ(Coins().size(), 2u);
  EXPECT_EQ(TovikFrameWork::TimerManager::Instance()->Find(m_human->TimerId()), nullptr);
}

TEST_F(EntitySausageHumanTest, DisposalStopsTheDropsAndDestroysTheHuman) {
  StartRun();
  // A handle is taken because m_human dangles after the entities are cleared, while the handle can
  // still be asked whether its object exists.
  const engine::Handle<Entity_SausageHuman> human(m_human);
  Brindle::EntityManager::Instance()->ClearEntity();
  Frame();
  EXPECT_FALSE(human.Get());
  SetState(EnumGameState::Wait);
  // 200 frames are about 3.3 s, longer than the whole 2.5 s of drops. The human was disposed of
  // before its first drop, so no coin is expected.
  Frame(200);
  EXPECT_TRUE(Coins().empty());
}

TEST_F(EntitySausageHumanTest, RagdollFreesTheLimbsButNeverTheOwnBodyOrTheNamedBones) {
  std::vector<engine::Rigidbody*> bodies;
  m_human->Owner().GetComponentsInChildren(bodies);
  std::vector<engine::Collider*> colliders;
  m_human->Owner().GetComponentsInChildren(colliders);
  std::vector<engine::Animator*> animators;
  m_human->Owner().GetComponentsInChildren(animators);
  ASSERT_GE(bodies.size(), 8u) << "own body, hips, spine, head, two arms, two legs";
  int pinned = 0;
  // Switching on, off and on again shows that leaving the ragdoll makes the limbs kinematic again
  // and that it can be entered a second time.
  for (const bool ragdoll : {true, false, true}) {
    SCOPED_TRACE(ragdoll ? "ragdoll on" : "ragdoll off");
    m_human->SetRagdollState(ragdoll);
    // Reset on each pass, so the check after the loop sees the count of the last pass alone.
    pinned = 0;
    for (const engine::Rigidbody* body : bodies) {
      const std::string& name = body->Owner().Name();
      // Held bodies stay kinematic in both states: the human's own body and the two named bones.
      // The others are kinematic only while the ragdoll is off.
      const bool held = &body->Owner() == &m_human->Owner() || name == "Ebasic_001" || name == "Bip004 Spine";
      pinned += held && &body->Owner() != &m_human->Owner();
      EXPECT_EQ(body->IsKinematic(), held || !ragdoll) << name;
      if (ragdoll && !held) {
        EXPECT_GE(body->Mass(), 3.0f) << name;
        EXPECT_LE(body->Mass(), 5.0f) << name;
        // Only a whole number survives the cast to int and back, so with the bounds above the mass
        // is 3, 4 or 5.
        EXPECT_EQ(body->Mass(), static_cast<float>(static_cast<int>(body->Mass()))) << name;
        EXPECT_GE(body->Drag(), 0.0f);
        EXPECT_LE(body->Drag(), 1.0f);
        EXPECT_GE(body->AngularDrag(), 0.0f);
        EXPECT_LE(body->AngularDrag(), 1.0f);
      }
    }
    for (const engine::Collider* collider : colliders) EXPECT_EQ(collider->IsTrigger(), !ragdoll);
    for (const engine::Animator* animator : animators) EXPECT_EQ(animator->Enabled(), !ragdoll);
  }
  EXPECT_EQ(pinned, 2) << "both named bones are in the skeleton";
  // The limbs hang from the bones by joints and fall no further than that.
  Frame(60);
  SceneObject* head = m_human->Owner().FindChild("Ebasic_001/Bip004 Spine/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_GT(head->GetTransform().Position().y, 1.0f);
}

TEST_F(EntitySausageHumanTest, RagdollMassesFollowTheSeed) {
  auto masses = [](Entity_SausageHuman& human) {
    // Seeding inside the lambda starts both humans at the same point of the random sequence.
    // Seeded once outside, the second human would draw later numbers, and the result would depend
    // on which argument of EXPECT_EQ is evaluated first.
    engine::Random::Seed(42);
    human.SetRagdollState(true);
    std::vector<engine::Rigidbody*> bodies;
    human.Owner().GetComponentsInChildren(bodies);
    std::vector<float> out;
    for (const engine::Rigidbody* body : bodies)
      out.insert(out.end(), {body->Mass(), body->Drag(), body->AngularDrag()});
    return out;
  };
  SceneObject& other = Place(HumanPrefab);
  EXPECT_EQ(masses(*m_human), masses(*other.GetComponent<Entity_SausageHuman>()));
}

TEST_F(EntitySausageHumanTest, RegistrationLeavesTheAnimatorsAsAuthored) {
  // The ragdoll switch of registration runs before the motion controller gathers the animators,
  // so its request to enable them reaches none.
  SceneObject& other = Place(HumanPrefab);
  auto* animator = other.GetComponent<engine::Animator>();
  // Switched off beforehand so that any enabling during registration would show.
  animator->SetEnabled(false);
  auto* human = other.GetComponent<Entity_SausageHuman>();
  Brindle::EntityManager::Instance()->AddEntity(human);
  EXPECT_FALSE(animator->Enabled());
  // The controller did gather the disabled animator, so the check above does not pass merely
  // because there was none to find.
  ASSERT_EQ(human->motionController.Animators().size(), 1u);
}

TEST_F(EntitySausageHumanTest, NoCoinIsDroppedWithoutACoinTemplateOrALevel) {
  engine::LogCapture log;
  m_world->Destroy(*m_world->Find("Clones"));
  Frame();
  m_human->SpawCoin();
  EXPECT_TRUE(Coins().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no coin template"));

  // Placed as a root of the battle scene, outside the level, so this human is still there to be
  // asked for a coin once the level has been disposed of.
  SceneObject& loose = Place(HumanPrefab);
  Brindle::LevelManager::Instance()->Controller()->OnDispose();
  Frame();
  loose.GetComponent<Entity_SausageHuman>()->SpawCoin();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'SausageHuman' drops no coin"));
}

}  // namespace

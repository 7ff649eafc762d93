/*
 * Drives the player through kills, pickups, walls and the finish, and checks speed, camera
 * distance, score, events and game state. SetUp fixes the tuning numbers that the expected values
 * rest on, loads the player with its camera rig and effects, and starts a run. Tests mostly hand
 * spawned entities straight to OnTrigger instead of steering into them. The effects on the player
 * show at once, but events travel over the bus, so a frame has to pass before m_events is read.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "appfw/event/EventComponent.h"
#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/ParticleEmitter.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"
#include "game/flow/CrazyBuffInf.h"
#include "game/flow/GameEvents.h"
#include "game/movement/BattleCamera.h"
#include "shell/GameEntry.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BaseEntity;
using Brindle::EnumGameState;
using engine::SceneObject;
using engine::Vec3;

// Spawn joins this with a name and an ending: "Entity/Wall" becomes
// "Assets/Project/Prefabs/Entity/Wall.prefab". The closing slash is needed.
constexpr const char* Prefabs = "Assets/Project/Prefabs/";

// The player as the battle scene holds it, its camera rig, and a run in progress.
constexpr const char* PlayerScene = R"({"objects": [
  {"name": "Player", "template": "Assets/Project/Prefabs/SausagePlayer.prefab", "position": [0, 0.5, 0], "euler": [90, 0, 0]},
  {"name": "CameraRig", "template": "Assets/Project/Prefabs/CameraRig.prefab",
   "override": {"BattleCamera": {"Target": {"ref": "Player"}}}},
  {"name": "SceneEffects", "components": [{"kind": "SceneEffectController", "SpeedUpEffect": {"ref": "SpeedLines"}}]},
  {"name": "SpeedLines", "components": [{"kind": "ParticleEmitter", "playOnAwake": false}]}]})";

class EntityPlayerTest : public gametest::GameWorld {
 protected:
  // The order matters: tuning is set before the scene loads, a frame lets the player register, and
  // the subscriptions come before the run starts.
  void SetUp() override {
    GameWorld::SetUp();
    auto& game = Tuning();
    // With these numbers each speed level adds 2 to a base of 10, so level 3, the InvincibleNum,
    // runs at 16.
    game.MainSpeed = 10.0f;
    game.BaseSpeedUp = 2.0f;
    game.InvincibleNum = 3;
    game.RocketBuffTime = 1.0f;
    game.PlaySpeedUpEffectNum = 2;
    LoadObjects(PlayerScene);
    Frame();  // the player starts and registers
    m_player = Brindle::EntityManager::Instance()->Player();
    ASSERT_NE(m_player, nullptr);
    m_camera = Brindle::BattleCamera::Instance();
    ASSERT_NE(m_camera, nullptr);
    // Makes a handler that stores an event as text, so a test can compare a whole sequence at
    // once. A buff reads "buff(crazy,temporary,seconds)" and a score "score 500"; other events
    // leave only their name.
    auto record = [this](const char* name) {
      return appfw::EventHandler::Of([this, name](const auto&, appfw::GameEventArgs& e) {
        std::string entry = name;
        if (const auto* buff = dynamic_cast<Kex::CrazyBuffChangeEventArgs*>(&e)) {
          // any_cast throws unless the user data holds exactly this shared pointer type, so a
          // changed payload makes the test fail.
          const auto& info = std::any_cast<const std::shared_ptr<Brindle::CrazyBuffInf>&>(buff->UserData());
          entry += "(" + std::to_string(info->IsCrazy) + "," + std::to_string(info->IsTemp) + "," +
                   std::to_string(static_cast<int>(info->TotalTime)) + ")";
        }
        if (const auto* score = dynamic_cast<Kex::LevelScoreAddEventArgs*>(&e))
          entry += " " + std::to_string(std::any_cast<int>(score->UserData()));
        m_events.push_back(entry);
      });
    };
    appfw::EventComponent& bus = *Brindle::GameEntry::Event();
    bus.Subscribe(Kex::KillHumanEventArgs::EventId, record("kill"));
    bus.Subscribe(Kex::TargetNumChangeEventArgs::EventId, record("count"));
    bus.Subscribe(Kex::CrazyBuffChangeEventArgs::EventId, record("buff"));
    bus.Subscribe(Kex::LevelScoreAddEventArgs::EventId, record("score"));
    SetState(EnumGameState::Runing);
    m_player->StartGame();
    // Lets the events of the start itself go out, so that the clear below leaves an empty record
    // for the test.
    Frame();
    m_events.clear();
  }

  // Returns the live settings by reference, so a value assigned in a test is the one the player
  // reads from then on.
  static TovikFrameWork::GameSettings& Tuning() { return TovikFrameWork::GlobalSettings::Instance()->Game(); }

  // A registered copy of the entity template `name` ("Entity/Wall") at `position`.
  template <class T = BaseEntity>
  T& Spawn(const std::string& name, Vec3 position) {
    SceneObject& object = Place(Prefabs + name + ".prefab");
    object.GetTransform().SetPosition(position);
    auto* entity = object.GetComponent<T>();
    EXPECT_NE(entity, nullptr) << name;
    // Registered as a level's entities are, so the manager can tick humans and list walls.
    Brindle::EntityManager::Instance()->AddEntity(entity);
    return *entity;
  }
  // Kills a fresh human that stood a little ahead and has started running (as every human the
  // player reaches has).
  Brindle::Entity_SausageHuman& Kill() {
    // The player starts at y 0.5, so the offset of -0.5 puts the human's feet on the ground, six
    // units ahead. The frame that follows gives it time to start running before it is taken.
    auto& human =
        Spawn<Brindle::Entity_SausageHuman>("Entity/SausageHuman", m_player->Position() + Vec3{0, -0.5f, 6});
    Frame();
    EXPECT_TRUE(human.IsRun());
    m_player->OnTrigger(&human);
    return human;
  }
  // Where a pickup or wall is put: off the track, so that only the calls of the test touch it.
  static Vec3 Aside() { return Vec3{30, 0, 0}; }
  // Reads the forward velocity the move controller was given, not the distance actually covered.
  float Speed() const { return m_player->moveController.velocity.z; }
  // The tests ask for levels 0 to 4, so CameraLevels must hold at least five entries.
  float CameraDistanceOf(int level) const { return Tuning().CameraLevels[static_cast<std::size_t>(level)]; }
  // Frames for at least `seconds` of game time.
  void RunFor(float seconds) { Frame(static_cast<int>(seconds / gametest::FrameSeconds) + 1); }

  Brindle::Entity_Player* m_player = nullptr;
  Brindle::BattleCamera* m_camera = nullptr;
  // Filled while frames run, in the order of delivery; tests clear it before the part they want to
  // check.
  std::vector<std::string> m_events;
};

// The count of kills sets the speed level until it reaches InvincibleNum, where crazy mode comes
// on without a time limit.
TEST_F(EntityPlayerTest, KillsRaiseTheSpeedLevelUntilTheThirdTurnsCrazyModeOnForGood) {
  EXPECT_FLOAT_EQ(Speed(), 10.0f) << "a run starts at the base speed";
  EXPECT_FLOAT_EQ(m_camera->TargetPos, CameraDistanceOf(1)) << "camera level 1 once running";
  struct Step {
    float speed;
    int cameraLevel;
    bool crazy;
  };
  // Speed after a kill is 10 + 2 × kills, so 12, 14 and 16, and the camera is one level above the
  // count. The fourth kill changes neither.
  const Step steps[] = {{12, 2, false}, {14, 3, false}, {16, 4, true}, {16, 4, true}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("kill " + std::to_string(i + 1));
    Kill();
    Frame();
    EXPECT_FLOAT_EQ(Speed(), steps[i].speed);
    EXPECT_FLOAT_EQ(m_camera->TargetPos, CameraDistanceOf(steps[i].cameraLevel));
    EXPECT_EQ(m_player->IsCrazy(), steps[i].crazy);
  }
  // Each kill: its two events, and the buff once crazy mode came on.
  EXPECT_EQ(m_events, (std::vector<std::string>{"kill", "count", "kill", "count", "kill", "count",
                                                "buff(1,0,0)", "kill", "count"}));
}

// The effect is tied to the count being equal to the number, not to its having passed it.
TEST_F(EntityPlayerTest, TheSpeedUpLinesStartWhenTheCarriedCountReachesTheirNumberOnly) {
  auto* lines = m_world->Find("SpeedLines")->GetComponent<engine::ParticleEmitter>();
  Kill();
  EXPECT_FALSE(lines->IsEmitting());
  Kill();  // PlaySpeedUpEffectNum 2
  EXPECT_TRUE(lines->IsEmitting());
  // Stopped by hand so that a wrong restart on the third kill would show.
  lines->Stop();
  Kill();
  EXPECT_FALSE(lines->IsEmitting()) << "a later kill does not start them again";
  // Started by hand so that the reset has something to stop.
  lines->Play();
  m_player->Reset();
  EXPECT_FALSE(lines->IsEmitting()) << "a reset stops them";
}

TEST_F(EntityPlayerTest, ARocketRunsAtTheRunawayLevelForItsTimeThenTheCarriedCountDecides) {
  struct Case {
    int killsDuring;
    float speedAfter;
    bool crazyAfter;
    const char* lastBuff;
  };
  // One human is taken before the rocket. With none during the phase the count is 1, which gives
  // 10 + 2 = 12 and no crazy mode. With two more it is 3, the InvincibleNum, so the player stays
  // at 16 and crazy.
  for (const Case c : {Case{0, 12, false, "buff(0,0,0)"}, Case{2, 16, true, "buff(1,0,0)"}}) {
    SCOPED_TRACE(std::to_string(c.killsDuring) + " kills during the phase");
    // Both cases share one player, so whatever the first left behind has to go.
    m_player->Reset();
    SetState(EnumGameState::Runing);
    Kill();
    auto& rocket = Spawn("Entity/Rocket", Aside());
    Frame();  // the reset's and the kill's events go out
    m_events.clear();
    m_player->OnTrigger(&rocket);
    EXPECT_FALSE(rocket.Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Speed(), 16.0f) << "the runaway level is InvincibleNum";
    EXPECT_TRUE(m_player->IsCrazy());
    EXPECT_FLOAT_EQ(m_player->CurLevelTotalScore, 500.0f);
    for (int k = 0; k < c.killsDuring; ++k) Kill();
    EXPECT_FLOAT_EQ(Speed(), 16.0f) << "kills change nothing while crazy";
    // Just past the RocketBuffTime of 1.0 s, so the phase has ended.
    RunFor(1.05f);
    EXPECT_FLOAT_EQ(Speed(), c.speedAfter);
    EXPECT_EQ(m_player->IsCrazy(), c.crazyAfter);
    // The least there can be: the phase's start, the score and the phase's end. Kills during the
    // phase add theirs in between, which is why the last buff is read from the back.
    ASSERT_GE(m_events.size(), 3u);
    EXPECT_EQ(m_events[0], "buff(1,1,1)");
    EXPECT_EQ(m_events[1], "score 500");
    EXPECT_EQ(m_events.back(), c.lastBuff);
  }
}

TEST_F(EntityPlayerTest, AFireRingOnlyShowsItsScoreARocketAlsoAddsIt) {
  auto& ring = Spawn("Entity/FireRing", Aside());
  m_player->OnTrigger(&ring);
  Frame();
  EXPECT_EQ(m_events, (std::vector<std::string>{"score 500"}));
  // The event announced 500, yet the player's own total did not move.
  EXPECT_FLOAT_EQ(m_player->CurLevelTotalScore, 0.0f);
  EXPECT_TRUE(ring.Owner().ActiveSelf());
  m_player->OnTrigger(&Spawn("Entity/Rocket", Aside()));
  EXPECT_FLOAT_EQ(m_player->CurLevelTotalScore, 500.0f);
}

// Takes the wall contact both ways: crazy, the wall breaks and is counted; otherwise the run stops
// and the result form offers a revive or a restart.
TEST_F(EntityPlayerTest, ACrazyWallBreaksAndCountsACrashStopsTheRunUntilTheReviveBreaksIt) {
  auto& broken = Spawn<Brindle::Entity_Wall>("Entity/Wall", Aside());
  m_player->EnterRunaway();
  m_player->OnTrigger(&broken);
  EXPECT_EQ(m_player->BrokenWalls(), 1);
  // A broken wall is one whose pieces are no longer kinematic, so physics can scatter them.
  for (const auto& piece : broken.rigidbody) EXPECT_FALSE(piece.Get()->IsKinematic());
  EXPECT_EQ(Brindle::GameMaster::Instance()->CurGameState(), EnumGameState::Runing);

  // Set up before the crash, so that the form it opens is the recording one.
  RecordSettleView();
  // Ends crazy mode; otherwise the second wall would break like the first.
  m_player->Reset();
  SetState(EnumGameState::Runing);
  auto& hit = Spawn<Brindle::Entity_Wall>("Entity/Wall", Aside());
  m_player->OnTrigger(&hit);
  EXPECT_EQ(Brindle::GameMaster::Instance()->CurGameState(), EnumGameState::Wait);
  EXPECT_EQ(m_player->BrokenWalls(), 0);
  for (const auto& piece : hit.rigidbody) EXPECT_TRUE(piece.Get()->IsKinematic());

  // The result form opens with the two ways on: the revive breaks the wall without counting it and
  // runs away; the restart stops the player.
  ASSERT_TRUE(PumpUntil([] { return gametest::RecordingSettleView::opened != nullptr; }));
  // Copied, so both callbacks can be called later without going through the recorded pointer
  // again.
  const Brindle::SettleViewData data = *gametest::RecordingSettleView::opened;
  EXPECT_FALSE(data.isWin);
  ASSERT_TRUE(data.ReBorn && data.ReStart);
  // Sends out what the reset and the crash left pending, so that only the revive's event is
  // compared below.
  Frame();
  m_events.clear();
  data.ReBorn();
  for (const auto& piece : hit.rigidbody) EXPECT_FALSE(piece.Get()->IsKinematic());
  EXPECT_EQ(m_player->BrokenWalls(), 0);
  EXPECT_EQ(Brindle::GameMaster::Instance()->CurGameState(), EnumGameState::Runing);
  EXPECT_TRUE(m_player->IsCrazy());
  // The runaway level again: 10 + 3 × 2.
  EXPECT_FLOAT_EQ(Speed(), 16.0f);
  Frame();
  EXPECT_EQ(m_events, (std::vector<std::string>{"buff(1,1,1)"}));
  data.ReStart();
  EXPECT_EQ(m_player->moveController.velocity, (Vec3{0, 0, 0}));
}

// Each human taken gets a place on a stack: the tail's x, one interval higher than the one before,
// and its own depth at the moment it was taken.
TEST_F(EntityPlayerTest, HumansHangAboveTheTailAtTheDepthTheyWereTakenAt) {
  const SceneObject* tail = m_player->Owner().FindChild("Tail");
  ASSERT_NE(tail, nullptr);
  const Vec3 tailAt = tail->GetTransform().LocalPosition();
  const float interval = Tuning().HumanHangInterval;
  std::vector<Brindle::Entity_SausageHuman*> humans;
  std::vector<float> depths;
  for (int i = 0; i < 3; ++i) {
    humans.push_back(&Kill());
    // Now a child of the player, so the local positions below are measured from the player and do
    // not change with the run itself.
    EXPECT_EQ(humans.back()->Owner().Parent(), &m_player->Owner());
    // Read straight after the kill, before a frame can move the human towards its place.
    depths.push_back(humans.back()->GetTransform().LocalPosition().z);
  }
  // The humans travel to their places over several frames, so the test waits until all three
  // report their arrival.
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto* human : humans) {
      if (!human->moveController.IsArrivalsTarget()) return false;
    }
    return true;
  }));
  for (std::size_t n = 0; n < humans.size(); ++n) {
    SCOPED_TRACE("human " + std::to_string(n));
    const Vec3 target = humans[n]->moveController.Target();
    EXPECT_FLOAT_EQ(target.x, tailAt.x);
    // The first human hangs level with the tail, the second one interval above it, the third two.
    EXPECT_FLOAT_EQ(target.y, tailAt.y + static_cast<float>(n) * interval);
    EXPECT_FLOAT_EQ(target.z, depths[n]);
    const Vec3 at = humans[n]->GetTransform().LocalPosition();
    EXPECT_LT(Vec3::Distance(at, target), 1.0f);
    // Arrived, it hangs limp: its head falls freely.
    EXPECT_FALSE(humans[n]
                     ->Owner()
                     .FindChild("Ebasic_001/Bip004 Spine/Head")
                     ->GetComponent<engine::Rigidbody>()
                     ->IsKinematic());
  }
}

// Checks the final score, the sprint speed derived from it, and the pitch and height along the way
// until the state turns to Settle.
TEST_F(EntityPlayerTest, TheFinishScoresHumansAndWallsAndFliesTheSprintOnItsCurves) {
  auto& game = Tuning();
  game.PlayerBaseScore = 50.0f;
  // By the sum expected below, the 1001 entry counts once per human and the 1 entry once per wall.
  game.KillScore = {{1001, 10}, {1, 20}};
  game.SprintTotalTime = 3.0f;
  game.DisplacementRatio = 0.5f;
  game.SettleAngle = 20.0f;
  game.MaxUpSpeed = 6.0f;
  auto& curves = TovikFrameWork::GlobalSettings::Instance()->UnSerializable();
  // Straight curves make progress equal to elapsed time over total time, so the expected pitch and
  // height can be worked out by hand.
  curves.SettleSprintUpPosCurve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  curves.SettleSprintAngleCurve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  // Crazy mode first, so that the walls below break and count instead of stopping the run.
  m_player->EnterRunaway();
  for (int i = 0; i < 4; ++i) Kill();
  for (int i = 0; i < 2; ++i) m_player->OnTrigger(&Spawn("Entity/Wall", Aside()));
  // A rocket's phase that ends during the sprint must not replace the sprint's speed.
  m_player->OnTrigger(&Spawn("Entity/Rocket", Aside()));
  m_player->OnTrigger(&Spawn("Entity/Finish", Aside()));
  EXPECT_FLOAT_EQ(m_player->CurLevelTotalScore, 130.0f) << "50 + (4 × 10 + 2 × 20), the pickups replaced";
  // The score sets the distance: 130 × 0.5 = 65 units, flown in 3 seconds, is about 21.7 units per
  // second.
  EXPECT_FLOAT_EQ(Speed(), 130.0f * 0.5f / 3.0f);
  EXPECT_TRUE(m_player->m_isSprint);

  Frame(60);  // a third of the way: pitch 90 - 20 / 3, height 6 / 3
  EXPECT_NEAR(m_player->GetTransform().EulerAngles().x, 90.0f - 20.0f / 3.0f, 0.6f);
  EXPECT_NEAR(m_player->Position().y, 2.0f, 0.15f);
  EXPECT_FLOAT_EQ(Speed(), 130.0f * 0.5f / 3.0f) << "the rocket's end left the sprint alone";
  // 95 frames in all, about 1.58 s at 60 frames a second.
  Frame(35);  // past 1.5 s: the camera is on its way back to level 0
  EXPECT_FLOAT_EQ(m_camera->TargetPos, CameraDistanceOf(0));
  Frame(79);  // 2.9 s
  // After 174 frames the height should be 6 × 2.9 / 3 = 5.8.
  EXPECT_NEAR(m_player->Position().y, 6.0f * 2.9f / 3.0f, 0.3f);
  // Brings the total to 183 frames, 3.05 s, just past the end of the sprint.
  Frame(9);
  EXPECT_FALSE(m_player->m_isSprint);
  EXPECT_EQ(Brindle::GameMaster::Instance()->CurGameState(), EnumGameState::Settle);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
}

// Speed is distance over SprintTotalTime, so a zero would give an infinite velocity. The finish
// logs an error and settles the level straight away.
TEST_F(EntityPlayerTest, ASprintWithoutTimeEndsAtOnceInsteadOfFlyingAtAnInfiniteSpeed) {
  Tuning().SprintTotalTime = 0.0f;
  engine::LogCapture log;
  m_player->OnTrigger(&Spawn("Entity/Finish", Aside()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SprintTotalTime 0"));
  EXPECT_FALSE(m_player->m_isSprint);
  EXPECT_EQ(Brindle::GameMaster::Instance()->CurGameState(), EnumGameState::Settle);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
  // A few frames let a bad velocity reach the position, where it would show.
  Frame(5);
  EXPECT_TRUE(std::isfinite(m_player->Position().z));
}

// The reset comes in the middle of a runaway phase with one human carried, so position, count,
// score and crazy mode all have something to undo.
TEST_F(EntityPlayerTest, AResetPutsThePlayerBackWithNothingCarriedAndTheCameraAtLevelZero) {
  const Vec3 birth = m_player->BirthPoint;
  Kill();
  m_player->EnterRunaway();
  // Long enough to leave the birth point, short enough that crazy mode is still on when the reset
  // comes.
  RunFor(0.5f);
  m_events.clear();
  m_player->Reset();
  EXPECT_EQ(m_player->Position(), birth);
  EXPECT_NEAR(m_player->GetTransform().EulerAngles().x, m_player->BirthAngle.x, 1e-3f);
  EXPECT_EQ(m_player->TargetNum(), 0);
  EXPECT_FALSE(m_player->IsCrazy());
  EXPECT_FLOAT_EQ(m_player->CurLevelTotalScore, 0.0f);
  // Looks at where the camera is, not at its target: the reset puts it there at once, without
  // waiting for a frame. The minus sign places it behind on the local z axis.
  EXPECT_FLOAT_EQ(m_camera->pos.Get()->GetTransform().LocalPosition().z, -CameraDistanceOf(0));
  Frame();
  // One event only, which reports crazy mode as off.
  EXPECT_EQ(m_events, (std::vector<std::string>{"buff(0,0,0)"}));
}

}  // namespace

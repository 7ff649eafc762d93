/*
 * Holds the camera rig's distance, follow, shake and aim to numbers worked out from the shipped
 * tuning. Steps calls the camera's FixedTick by hand, so neither the player nor physics moves
 * between checks and a result can be exact; Frame runs the whole world where start-up, tweening,
 * destruction or the order inside a frame matters. A level change sets TargetPos, and the fixed
 * steps then bring the distance to it, while the follow works on the rig itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "framework/TweenPosition.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/movement/BattleCamera.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::BattleCamera;
using Brindle::EnumGameState;
using engine::SceneObject;
using engine::Vec3;

constexpr const char* RigAsset = "Assets/Project/Prefabs/CameraRig.prefab";

// The shipped camera rig following a registered player. Tuning as shipped: AngleLevels
// 52..64 and CameraLevels 11, 12, 13, 14, 15, 16.5, 18; the distance eases 6 units a second
// (0.12 a fixed step), the rig's x follows with a blend of 8 a second (0.16 a step).
class BattleCameraTest : public gametest::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    SceneObject& playerObject = m_battle->CreateObject("Player");
    playerObject.AddComponent<engine::Rigidbody>().SetUseGravity(false);
    m_player = &playerObject.AddComponent<Brindle::Entity_Player>();
    m_player->moveController.Initial(m_player);
    Brindle::EntityManager::Instance()->SetPlayer(m_player);

    m_rig = &Place(RigAsset);
    m_camera = m_rig->GetComponent<BattleCamera>();
    ASSERT_NE(m_camera, nullptr);
    m_camera->Target = &playerObject;
    Frame();  // the camera starts
  }

  // The distance is stored as a negative local z: 11 units away is z = -11, which is why the tests
  // flip the sign.
  engine::Transform& Distance() const { return m_camera->pos->GetTransform(); }
  engine::Transform& View() const { return m_camera->shakeTween->GetTransform(); }
  void Steps(int count) const {
    for (int i = 0; i < count; ++i) m_camera->FixedTick();
  }

  Brindle::Entity_Player* m_player = nullptr;
  SceneObject* m_rig = nullptr;
  BattleCamera* m_camera = nullptr;
};

TEST_F(BattleCameraTest, TheShippedRigStartsAtItsAuthoredDistanceAndTheFirstCameraIsTheInstance) {
  EXPECT_EQ(BattleCamera::Instance(), m_camera);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 11.0f);
  EXPECT_EQ(m_camera->sourcePos, View().LocalPosition());
  ASSERT_NE(m_camera->shakeTween->GetComponent<engine::Camera>(), nullptr) << "the view carries no camera";
  EXPECT_FALSE(m_camera->shakeTween->Enabled()) << "the rig shakes before anything asked";
  // The view sits behind and above the rig.
  const Vec3 eye = View().Position();
  EXPECT_LT(eye.z, -5.0f);
  EXPECT_GT(eye.y, 3.0f);

  // A second rig does not take over; once the first is gone it is the camera, and with both
  // gone there is none.
  SceneObject& second = Place(RigAsset);
  Frame();
  EXPECT_EQ(BattleCamera::Instance(), m_camera);
  m_world->Destroy(*m_rig);
  Frame();
  EXPECT_EQ(BattleCamera::Instance(), second.GetComponent<BattleCamera>());
  m_world->Destroy(second);
  Frame();
  EXPECT_EQ(BattleCamera::Instance(), nullptr);
}

TEST_F(BattleCameraTest, EachSpeedLevelsDistanceIsEasedOverFixedSteps) {
  struct Case {
    int level;
    float distance;  // the level's distance (past the last entry: the last)
  };
  // The order matters, as each case starts where the one before came to rest. Level 9 lies past
  // the seven entries and takes the last, 18, the same as level 6.
  const std::vector<Case> cases = {{1, 12.0f}, {4, 15.0f}, {0, 11.0f}, {9, 18.0f}, {2, 13.0f}, {6, 18.0f}};
  for (const Case& c : cases) {
    const float start = -Distance().LocalPosition().z;
    m_camera->AngleRotation(c.level, 0.0f, false);
    EXPECT_FLOAT_EQ(m_camera->TargetPos, c.distance) << "level " << c.level;
    EXPECT_FLOAT_EQ(-Distance().LocalPosition().z, start) << "level " << c.level << " jumped";
    Steps(1);
    const float direction = c.distance > start ? 1.0f : -1.0f;
    EXPECT_NEAR(-Distance().LocalPosition().z, start + direction * 0.12f, 1e-4f) << "level " << c.level;
    // 200 steps cover 24 units, well over the widest gap here, 7 from level 0 to level 9. The
    // camera may come to rest up to a step short, hence the 0.12 tolerance.
    Steps(200);
    EXPECT_NEAR(-Distance().LocalPosition().z, c.distance, 0.12f) << "level " << c.level;
    const float settled = Distance().LocalPosition().z;
    Steps(5);
    EXPECT_FLOAT_EQ(Distance().LocalPosition().z, settled) << "level " << c.level << " does not rest";
  }
}

TEST_F(BattleCameraTest, AnImmediateLevelJumpsAndAZeroAngleKeepsTheTargetDistance) {
  m_camera->AngleRotation(3, 0.0f, true);
  EXPECT_FLOAT_EQ(Distance().LocalPosition().z, -14.0f);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 14.0f);

  // Level 0 with an angle of exactly 0: the distance jumps, the target distance stays, and the
  // easing then takes the camera back toward it.
  TovikFrameWork::GlobalSettings::Instance()->Game().AngleLevels[0] = 0.0f;
  m_camera->AngleRotation(0, 0.0f, true);
  EXPECT_FLOAT_EQ(Distance().LocalPosition().z, -11.0f);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 14.0f);
  Steps(1);
  EXPECT_NEAR(Distance().LocalPosition().z, -11.12f, 1e-4f);

  // With every angle 0 (the defaults) no level moves the target distance.
  auto& game = TovikFrameWork::GlobalSettings::Instance()->Game();
  game.AngleLevels.assign(game.AngleLevels.size(), 0.0f);
  for (int level = 0; level < 8; ++level) m_camera->AngleRotation(level, 0.0f, false);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 14.0f);
  // A float first argument picks the overload that is given the angle and the distance directly.
  // Angle 0 leaves the target at 14, while angle 1 lets the 99 through.
  m_camera->AngleRotation(0.0f, 99.0f, 0.0f);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 14.0f);
  m_camera->AngleRotation(1.0f, 99.0f, 0.0f);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 99.0f);
}

TEST_F(BattleCameraTest, BrokenLevelListsAreLoggedAndLeaveTheCameraAlone) {
  auto& game = TovikFrameWork::GlobalSettings::Instance()->Game();
  engine::LogCapture log;
  m_camera->AngleRotation(-2, 0.0f, true);  // taken as level 0
  EXPECT_FLOAT_EQ(Distance().LocalPosition().z, -11.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "below 0"));

  // Level 5 now points past a list holding 11 and 12. It is refused, not taken as the last entry,
  // so both the distance and the target stay at the 11 set above.
  game.CameraLevels.resize(2);
  m_camera->AngleRotation(5, 0.0f, true);
  EXPECT_FLOAT_EQ(Distance().LocalPosition().z, -11.0f);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 11.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CameraLevels"));

  // Level 1 still has a distance, 12, in the shortened list, but without an angle for it the call
  // changes nothing.
  game.AngleLevels.clear();
  m_camera->AngleRotation(1, 0.0f, true);
  EXPECT_FLOAT_EQ(m_camera->TargetPos, 11.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "AngleLevels"));
}

TEST_F(BattleCameraTest, TheFollowSpeedTracksThePlayersSpeedByItsFormula) {
  SetState(EnumGameState::Runing);
  struct Case {
    float playerSpeed;
    float cameraSpeed;
  };
  // The speed carries over from case to case, so the order counts. Up to 140 the camera keeps the
  // larger of its own speed and the player's: 130 after 135 stays 135. Above 140 it is set to 0.9
  // of the player's: 150 gives 135, 300 gives 270.
  const std::vector<Case> cases = {
      {12.0f, 12.0f},    // keeps pace
      {8.0f, 12.0f},     // a slower player does not lower it
      {140.0f, 140.0f},  // the fastest full pace
      {150.0f, 135.0f},  // above 140: 0.9 × the player's, even below what it was
      {130.0f, 135.0f}, {300.0f, 270.0f},
  };
  for (const Case& c : cases) {
    m_player->moveController.velocity = {0, 0, c.playerSpeed};
    Steps(1);
    EXPECT_FLOAT_EQ(m_camera->CameraSpeed(), c.cameraSpeed) << "player at " << c.playerSpeed;
  }
  // Neither a reset nor a new run lowers it.
  m_camera->Reset();
  m_player->moveController.velocity = {};
  Steps(1);
  EXPECT_FLOAT_EQ(m_camera->CameraSpeed(), 270.0f);
}

TEST_F(BattleCameraTest, TheRigFollowsLaterallyWithSmoothingAndForwardAtItsOwnSpeed) {
  SetState(EnumGameState::Runing);
  m_player->moveController.velocity = {0, 0, 12};  // 0.24 a step
  struct Case {
    const char* what;
    Vec3 rig;
    Vec3 target;
    Vec3 expected;
  };
  // With a blend of 0.16 a gap of 2 gives x = 0.32, while a gap of 0.04 is under 0.05 and closes
  // at once. Forward the rig moves 12 × 0.02 = 0.24, but stops at the target if that is nearer, as
  // with 0.2 and 0.1 here. A rig already past the target still gains 0.24. Its height of 2 ignores
  // the target's 0.
  const std::vector<Case> cases = {
      {"eases toward the target", {0, 2, 0}, {2, 0, 10}, {0.32f, 2, 0.24f}},
      {"snaps within 0.05", {1.96f, 2, 0}, {2, 0, 0.2f}, {2, 2, 0.2f}},
      {"moves forward even when ahead", {0, 2, 10}, {0, 0, 5}, {0, 2, 10.24f}},
      {"reaches the target within a step", {-1, 2, 5}, {-1, 0, 5.1f}, {-1, 2, 5.1f}},
  };
  for (const Case& c : cases) {
    m_rig->GetTransform().SetPosition(c.rig);
    m_player->GetTransform().SetPosition(c.target);
    Steps(1);
    const Vec3 rig = m_rig->GetTransform().Position();
    EXPECT_NEAR(rig.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(rig.y, c.expected.y, 1e-4f) << c.what;
    EXPECT_NEAR(rig.z, c.expected.z, 1e-4f) << c.what;
  }

  // Between runs the rig only keeps level with the target.
  SetState(EnumGameState::Wait);
  m_rig->GetTransform().SetPosition({3, 2, 0});
  m_player->GetTransform().SetPosition({-2, 0, 40});
  Steps(1);
  // Forward it covers all 40 units in one step, free of the camera speed, and x stays at 3
  // although the target is at -2.
  EXPECT_EQ(m_rig->GetTransform().Position(), (Vec3{3, 2, 40}));

  // A reset puts the rig onto the target.
  m_camera->Reset();
  EXPECT_EQ(m_rig->GetTransform().Position(), (Vec3{-2, 0, 40}));
}

TEST_F(BattleCameraTest, AShakeJigglesTheViewAndItsStopPutsItBackAtRest) {
  const Vec3 rest = View().LocalPosition();
  m_camera->Shake(true);
  EXPECT_TRUE(m_camera->shakeTween->Enabled());
  bool moved = false;
  // A shaking view may pass through its rest position, so one differing frame out of ten is
  // enough.
  for (int i = 0; i < 10; ++i) {
    Frame();
    moved = moved || !(View().LocalPosition() == rest);
  }
  EXPECT_TRUE(moved) << "the view did not shake";
  m_camera->Shake(false);
  EXPECT_EQ(View().LocalPosition(), rest);
  Frame(10);
  EXPECT_EQ(View().LocalPosition(), rest) << "the tween went on after the stop";
}

TEST_F(BattleCameraTest, TheViewIsAimedAtTheTargetAfterTheFramesUpdates) {
  SetState(EnumGameState::Runing);
  m_player->GetTransform().SetPosition({3, 0.5f, 20});
  // A single frame has to be enough, so the aim is not eased. The direction is worked out from the
  // positions after the frame, and a dot product of 0.9999 allows about 0.8 degrees of error.
  Frame();
  const Vec3 toTarget = (m_player->GetTransform().Position() - View().Position()).Normalized();
  EXPECT_GT(Vec3::Dot(View().Forward(), toTarget), 0.9999f);
}

TEST_F(BattleCameraTest, ARigWithoutItsTransformsSaysSoOnceAndFollowsAnyway) {
  engine::LogCapture log;
  SceneObject& bare = m_battle->CreateObject("BareRig");
  auto& camera = bare.AddComponent<BattleCamera>();
  camera.Target = &m_player->Owner();
  SetState(EnumGameState::Runing);
  m_player->GetTransform().SetPosition({1, 0, 0});
  // The gap of 1 shrinks to 0.84 of itself a step, drops under 0.05 after 18 steps and then snaps
  // shut, which 30 frames leave time for.
  Frame(30);
  camera.Shake(true);
  camera.Shake(false);
  camera.AngleRotation(2, 0.0f, true);
  // Thirty frames, two shake calls and a level change add up to two warnings, so the missing
  // transforms are not reported again on later ticks.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "BareRig has no distance transform"));
  EXPECT_NEAR(bare.GetTransform().Position().x, 1.0f, 0.05f) << "the rig stopped following";
}

TEST_F(BattleCameraTest, WithoutATargetOnlyTheDistanceMovesAndNothingIsLogged) {
  SetState(EnumGameState::Runing);
  Frame();  // the player's answer to the state change (camera level 1) comes first
  m_camera->AngleRotation(6, 0.0f, false);
  engine::LogCapture log;
  // A target that was destroyed, then none at all.
  m_world->Destroy(m_player->Owner());
  Frame();
  const Vec3 rig = m_rig->GetTransform().Position();
  const engine::Quat aim = View().Rotation();
  Frame(30);
  m_camera->Target = nullptr;
  Frame(30);
  m_camera->Reset();
  EXPECT_EQ(m_rig->GetTransform().Position(), rig);
  EXPECT_EQ(View().Rotation(), aim);
  EXPECT_LT(Distance().LocalPosition().z, -12.0f) << "the distance stopped easing";
  // The streamed text is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}

}  // namespace

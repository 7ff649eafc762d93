/*
 * Checks how a Rigidbody turns forces, velocities, drag, gravity and kinematic moves into motion,
 * and what it keeps or refuses when it is outside the simulation or given bad values. Each test
 * sets up bodies in its own PhysicsScene, runs a known number of steps and compares velocity and
 * position with figures worked out by hand. A step lasts 0.02 seconds, so 50 steps are one second.
 * Gravity plays a part only in the tests that set it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using engine::ForceMode;
using engine::SceneObject;
using engine::Vec3;
using physicstest::Motion;
using physicstest::PhysicsScene;

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  float push;  // along x
  float speedAfterOneSecond;
};

// VelocityChange adds the push as it is, and Impulse divides it by the mass: 2 on a mass of 10
// gives 0.2. Both act at once, before any step runs.
TEST(Rigidbody, ForceModesAndMass) {
  const ForceCase cases[] = {
      {"velocity change, light", ForceMode::VelocityChange, 1, 2, 2},
      {"velocity change, heavy: the same", ForceMode::VelocityChange, 10, 2, 2},
      {"impulse, light", ForceMode::Impulse, 1, 2, 2},
      {"impulse, heavy: a tenth", ForceMode::Impulse, 10, 2, 0.2f},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    SceneObject& ball = s.Ball("Ball", {0, 0, 0}, Motion::Dynamic);
    auto& body = PhysicsScene::Body(ball);
    body.SetMass(c.mass);
    s.Steps(1);
    body.AddForce({c.push, 0, 0}, c.mode);
    EXPECT_NEAR(body.Velocity().x, c.speedAfterOneSecond, 1e-4f) << "at once";
    s.Steps(50);
    EXPECT_NEAR(body.Velocity().x, c.speedAfterOneSecond, 1e-4f);
    // At constant speed for one second the distance equals the speed, so the same figure serves
    // for both.
    EXPECT_NEAR(ball.GetTransform().Position().x, c.speedAfterOneSecond, 1e-3f);
  }
}

TEST(Rigidbody, ContinuousForcesActOverTheStep) {
  PhysicsScene s;
  SceneObject& a = s.Ball("A", {0, 0, 0}, Motion::Dynamic);
  SceneObject& b = s.Ball("B", {0, 5, 0}, Motion::Dynamic);
  PhysicsScene::Body(a).SetMass(2);
  PhysicsScene::Body(b).SetMass(2);
  s.Steps(1);
  // A continuous force lasts for one step and has to be given again before the next. Over the
  // whole second, 10 on a mass of 2 gives a speed of 5, while Acceleration ignores the mass and
  // gives 10.
  for (int i = 0; i < 50; ++i) {
    PhysicsScene::Body(a).AddForce({10, 0, 0}, ForceMode::Force);         // 10 N on 2 kg
    PhysicsScene::Body(b).AddForce({10, 0, 0}, ForceMode::Acceleration);  // whatever the mass
    s.Steps(1);
  }
  EXPECT_NEAR(PhysicsScene::Body(a).Velocity().x, 5.0f, 1e-3f);
  EXPECT_NEAR(PhysicsScene::Body(b).Velocity().x, 10.0f, 1e-3f);
}

TEST(Rigidbody, PushesGivenBeforeTheBodyJoinsAreKept) {
  PhysicsScene s;
  // Motion::Static makes the ball without a body, so that one can be added by hand while the
  // object is inactive.
  SceneObject& ball = s.Ball("Ball", {0, 0, 0}, Motion::Static);
  ball.SetActive(false);
  auto& body = ball.AddComponent<engine::Rigidbody>();  // on an inactive object: not in the world yet
  body.AddForce({50, 0, 0}, ForceMode::Force);          // over the first step: 1 unit per second
  body.AddForce({0, 2, 0}, ForceMode::VelocityChange);
  ball.SetActive(true);
  s.Steps(1);
  // The waiting force acts for the first step only: 50 · 0.02 on the default mass of 1 is a speed
  // of 1. The velocity change arrives whole.
  EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
  EXPECT_NEAR(body.Velocity().y, 2.0f, 1e-4f);
}

TEST(Rigidbody, KinematicBodyIgnoresForcesAndDragSlowsDynamicOnes) {
  PhysicsScene s;
  SceneObject& still = s.Ball("Still", {0, 0, 0}, Motion::Kinematic);
  SceneObject& slowed = s.Ball("Slowed", {0, 5, 0}, Motion::Dynamic);
  SceneObject& free = s.Ball("Free", {0, 10, 0}, Motion::Dynamic);
  PhysicsScene::Body(slowed).SetDrag(2);
  s.Steps(1);
  PhysicsScene::Body(still).AddForce({5, 0, 0}, ForceMode::VelocityChange);
  PhysicsScene::Body(slowed).SetVelocity({5, 0, 0});
  PhysicsScene::Body(free).SetVelocity({5, 0, 0});
  s.Steps(50);
  // Exact comparison is right here, because a kinematic body must not take up even a trace of the
  // push.
  EXPECT_EQ(PhysicsScene::Body(still).Velocity(), Vec3{});
  EXPECT_EQ(still.GetTransform().Position(), Vec3{});
  EXPECT_NEAR(PhysicsScene::Body(free).Velocity().x, 5.0f, 1e-4f);
  // One second at drag 2 leaves a third of the speed.
  EXPECT_NEAR(PhysicsScene::Body(slowed).Velocity().x, 5.0f / 3.0f, 0.05f);
}

// The ground's top is at y = -20, far below the floating ball, and the block rests on it with its
// centre at -19.5. The torque would spin a free block about the vertical axis while it slides.
TEST(Rigidbody, GravityUseAndFrozenRotation) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  SceneObject& floating = s.Ball("Floating", {0, 0, 0}, Motion::Dynamic);
  PhysicsScene::Body(floating).SetUseGravity(false);
  SceneObject& ground = s.Box("Ground", {0, -20.5f, 0}, Motion::Static, false, {40, 1, 40});
  SceneObject& block = s.Box("Block", {10, -19.5f, 0}, Motion::Dynamic);
  PhysicsScene::Body(block).SetFreezeRotation(true);
  s.Steps(20);
  PhysicsScene::Body(block).AddTorque({0, 50, 0}, ForceMode::Impulse);
  PhysicsScene::Body(block).SetVelocity({3, 0, 0});  // slides on the ground
  s.Steps(30);
  EXPECT_EQ(floating.GetTransform().Position(), Vec3{});
  const engine::Quat turn = block.GetTransform().Rotation();
  // A quaternion and its negative are the same rotation, so only the size of w counts; 1 means no
  // turn.
  EXPECT_NEAR(std::abs(turn.w), 1.0f, 1e-4f) << "a frozen body does not turn";
  PhysicsScene::Body(floating).SetUseGravity(true);
  // Ten steps of gravity drop the ball by about 0.22, enough to pass the limit below.
  s.Steps(10);
  EXPECT_LT(floating.GetTransform().Position().y, -0.1f);
  (void)ground;
}

// Each piece has its own kinematic body under a common parent, so the pieces hang in the air above
// the ground until they are released one by one.
TEST(Rigidbody, WallPiecesStandWhileKinematicAndFallOnceReleased) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  s.Box("Ground", {0, -0.5f, 0}, Motion::Static, false, {20, 1, 20});
  SceneObject& wall = s.scene.CreateObject("Wall");
  std::vector<SceneObject*> pieces;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      pieces.push_back(&s.Box("Piece", {static_cast<float>(column) - 1.0f, 2.5f + static_cast<float>(row), 0},
                              Motion::Kinematic, false, {1, 1, 1}, &wall));
    }
  }
  s.Steps(50);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Pieces were added row by row, so i / 3 is the row: piece 7 is in row 2 and must still be at
    // 4.5.
    EXPECT_FLOAT_EQ(pieces[i]->GetTransform().Position().y,
                    2.5f + static_cast<float>(i / 3))  // NOLINT(bugprone-integer-division): the row
        << "piece " << i;
  }
  for (SceneObject* piece : pieces) {
    // The order matters, because a push given while the body is still kinematic would be ignored.
    PhysicsScene::Body(*piece).SetKinematic(false);
    PhysicsScene::Body(*piece).AddForce({0, 0, 3}, ForceMode::VelocityChange);
  }
  s.Steps(100);
  for (SceneObject* piece : pieces) {
    EXPECT_LT(piece->GetTransform().Position().y, 2.0f) << "every piece came down";
    EXPECT_GT(piece->GetTransform().Position().y, 0.0f) << "onto the ground, not through it";
    EXPECT_GT(piece->GetTransform().Position().z, 0.5f) << "pushed away from the wall line";
  }
}

// MovePosition moves the body over the coming step instead of placing it, so it meets the crate
// with a real speed of 0.1 / 0.02 = 5. The pusher ends at x = 0, where the crate began, and the
// crate must have been driven ahead of it.
TEST(Rigidbody, MovedKinematicBodyPushesWhatItMeets) {
  PhysicsScene s;
  SceneObject& pusher = s.Box("Pusher", {-2, 0, 0}, Motion::Kinematic);
  SceneObject& crate = s.Box("Crate", {0, 0, 0}, Motion::Dynamic);
  s.Steps(1);
  for (int i = 1; i <= 20; ++i) {
    PhysicsScene::Body(pusher).MovePosition(
        {-2.0f + 0.1f * static_cast<float>(i), 0, 0});  // 5 units per second
    s.Steps(1);
  }
  EXPECT_EQ(PhysicsScene::Log(crate).Collisions(), 1);
  EXPECT_GT(PhysicsScene::Body(crate).Velocity().x, 2.0f) << "the crate is carried along";
  EXPECT_GT(crate.GetTransform().Position().x, 0.5f);
  EXPECT_EQ(PhysicsScene::Body(pusher).Velocity(), Vec3{}) << "a kinematic body reports no velocity";
}

// The ball covers one unit in each active second and none while inactive. Its velocity has to be
// held outside the simulation and handed back on return, or it would stay at x = 1.
TEST(Rigidbody, VelocityKeptWhileOutOfTheWorld) {
  PhysicsScene s;
  SceneObject& ball = s.Ball("Ball", {0, 0, 0}, Motion::Dynamic);
  auto& body = PhysicsScene::Body(ball);
  body.SetVelocity({1, 0, 0});
  s.Steps(50);
  ball.SetActive(false);
  EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
  s.Steps(50);
  EXPECT_NEAR(ball.GetTransform().Position().x, 1.0f, 1e-3f) << "an inactive body does not move";
  ball.SetActive(true);
  s.Steps(50);
  EXPECT_NEAR(ball.GetTransform().Position().x, 2.0f, 1e-3f);
}

TEST(Rigidbody, ImpossibleValuesFromCodeAreRefused) {
  PhysicsScene s;
  SceneObject& ball = s.Ball("Ball", {0, 0, 0}, Motion::Dynamic);
  auto& body = PhysicsScene::Body(ball);
  engine::LogCapture capture;
  body.SetMass(-1);
  body.SetMass(0);
  body.SetDrag(-0.5f);
  body.SetAngularDrag(-1);
  body.SetVelocity({NAN, 0, 0});
  EXPECT_EQ(body.Mass(), 1.0f);
  EXPECT_EQ(body.Drag(), 0.0f);
  EXPECT_EQ(body.AngularDrag(), 0.05f);
  // One error for each of the five refused calls; the values above are the defaults, left as they
  // were.
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 5u);
  s.Steps(2);
  // The refused NaN must not have reached the simulation either, where it would spoil the position
  // from the first step.
  EXPECT_EQ(ball.GetTransform().Position(), Vec3{});
}

}  // namespace

/*
 * Builds small scenes, advances them through fixed steps, and checks which contacts reach which
 * objects, what ray and sphere queries find, and how poses pass between transforms and the
 * simulation. Each test owns its PhysicsScene, places boxes and balls in it, and changes
 * transforms, bodies or components between calls to Steps. Those changes show in contacts and
 * queries only after a step, so a test steps before it asks. Results are read from the contact log
 * on each object, or from a plain counter where the log's own allocations would disturb the
 * measurement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/AllocCounter.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using physicstest::Motion;
using physicstest::PhysicsScene;

// The log counts entries, not steps spent overlapping. The runner is clear of the coin at x = -2
// and inside it at -0.5, so the total becomes 1 at index 2 and stays there until it leaves at 3.
// Coming back to 0.2 at index 8 makes it 2.
TEST(PhysicsContacts, TriggerIsEnteredOncePerOverlapAndAgainAfterLeaving) {
  PhysicsScene s;
  SceneObject& coin = s.Box("Coin", {0, 0, 0}, Motion::Static, true);
  SceneObject& runner = s.Ball("Runner", {-3, 0, 0}, Motion::Kinematic);
  auto& coinLog = PhysicsScene::Log(coin);
  auto& runnerLog = PhysicsScene::Log(runner);
  // In, staying in for several steps, out, and in again from the other side.
  const float path[] = {-3, -2, -0.5f, 0, 0.3f, 0.5f, 3, 3, 0.2f, 0.1f, 0};
  const int expectedTotal[] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2};
  for (std::size_t i = 0; i < std::size(path); ++i) {
    runner.GetTransform().SetPosition({path[i], 0, 0});
    s.Steps(1);
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(coinLog.Triggers(), expectedTotal[i]);
    EXPECT_EQ(runnerLog.Triggers(), expectedTotal[i]);
  }
  EXPECT_EQ(coinLog.Collisions(), 0);
  ASSERT_FALSE(coinLog.seen.empty());
  EXPECT_EQ(coinLog.seen[0].otherObject, "Runner");
  EXPECT_TRUE(coinLog.seen[0].otherHasBody);
  EXPECT_EQ(runnerLog.seen[0].otherObject, "Coin");
  // The coin has no body, so the runner's entry says so, while the body object falls back to the
  // object that holds the collider.
  EXPECT_FALSE(runnerLog.seen[0].otherHasBody);
  EXPECT_EQ(runnerLog.seen[0].otherBodyObject, "Coin");
}

struct PairCase {
  const char* name;
  Motion a;
  bool aTrigger;
  Motion b;
  bool bTrigger;
  int triggers;    // each side
  int collisions;  // each side
};

// The boxes sit 0.7 apart and overlap from the start. A pair with a trigger in it reports one
// trigger contact to each side as long as one side is not static. A pair of solids reports a
// collision only if at least one side is dynamic, so two kinematic solids stay silent. Ten steps
// also show that a lasting overlap is not reported again.
TEST(PhysicsContacts, WhichOverlappingPairsReportWhat) {
  const PairCase cases[] = {
      {"static trigger, static solid", Motion::Static, true, Motion::Static, false, 0, 0},
      {"two static triggers", Motion::Static, true, Motion::Static, true, 0, 0},
      {"static trigger, kinematic solid", Motion::Static, true, Motion::Kinematic, false, 1, 0},
      {"static trigger, kinematic trigger", Motion::Static, true, Motion::Kinematic, true, 1, 0},
      {"static trigger, dynamic solid", Motion::Static, true, Motion::Dynamic, false, 1, 0},
      {"kinematic trigger, kinematic solid", Motion::Kinematic, true, Motion::Kinematic, false, 1, 0},
      {"dynamic trigger, static solid", Motion::Dynamic, true, Motion::Static, false, 1, 0},
      {"static solid, kinematic solid", Motion::Static, false, Motion::Kinematic, false, 0, 0},
      {"two kinematic solids", Motion::Kinematic, false, Motion::Kinematic, false, 0, 0},
      {"dynamic solid, static solid", Motion::Dynamic, false, Motion::Static, false, 0, 1},
      {"dynamic solid, kinematic solid", Motion::Dynamic, false, Motion::Kinematic, false, 0, 1},
      {"two dynamic solids", Motion::Dynamic, false, Motion::Dynamic, false, 0, 1},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    SceneObject& a = s.Box("A", {0, 0, 0}, c.a, c.aTrigger);
    SceneObject& b = s.Box("B", {0.7f, 0, 0}, c.b, c.bTrigger);
    s.Steps(10);
    for (SceneObject* side : {&a, &b}) {
      EXPECT_EQ(PhysicsScene::Log(*side).Triggers(), c.triggers) << side->Name();
      EXPECT_EQ(PhysicsScene::Log(*side).Collisions(), c.collisions) << side->Name();
    }
  }
}

// A runner faster than its own and the gate's thickness per step skips over the gate between two
// steps; it must still report passing through, once. Placing it across the gate by code is a
// teleport, not a pass.
TEST(PhysicsContacts, FastBodyPassingAThinTriggerReportsItOnce) {
  struct Case {
    const char* name;
    bool runnerTrigger;
    float runnerDepth;
    float gateDepth;
    float speed;  // world units per second; a step of 0.02 s moves speed / 50
  };
  // At speed 40 a step covers 0.8 units, while runner and gate together are only 0.3 deep, so no
  // step need end with them overlapping. At 200 a step covers 4 units against a combined 1.5.
  const Case cases[] = {
      {"thin trigger through a thin gate", true, 0.2f, 0.1f, 40},
      {"solid through a thin gate", false, 0.2f, 0.1f, 40},
      {"thick trigger, far faster", true, 1.0f, 0.5f, 200},
  };
  for (const Case& c : cases) {
    // Starting points spread over one step's travel, so the gate falls anywhere between two steps.
    for (int start = 0; start < 8; ++start) {
      SCOPED_TRACE(std::string(c.name) + ", start " + std::to_string(start));
      PhysicsScene s;
      SceneObject& gate = s.Box("Gate", {0, 0, 0}, Motion::Static, true, {4, 4, c.gateDepth});
      // Each start moves the runner back by an eighth of a step's travel: at speed 40 that is 0.1,
      // so z runs from -3 to -3.7.
      const float z = -3.0f - c.speed * engine::Time::FixedDeltaTime() * static_cast<float>(start) / 8.0f;
      SceneObject& runner =
          s.Box("Runner", {0, 0, z}, Motion::Dynamic, c.runnerTrigger, {1, 1, c.runnerDepth});
      s.Steps(1);
      PhysicsScene::Body(runner).SetVelocity({0, 0, c.speed});
      // Six units at 0.8 per step is 7.5, cut to 7, plus 2 makes 9 steps and 7.2 units. Even the
      // farthest start, -3.7, then ends at 3.5, beyond the 3 asserted below. Without the extra two
      // steps it would stop short.
      s.Steps(static_cast<int>(6.0f / (c.speed * engine::Time::FixedDeltaTime())) + 2);
      ASSERT_GT(runner.GetTransform().Position().z, 3.0f);
      EXPECT_EQ(PhysicsScene::Log(gate).Triggers(), 1);
      EXPECT_EQ(PhysicsScene::Log(runner).Triggers(), 1);
      // Stopped first, so that the two steps after the jump don't carry the runner toward the gate
      // again and add a real contact.
      PhysicsScene::Body(runner).SetVelocity({});
      PhysicsScene::Body(runner).SetPosition({0, 0, -3});
      s.Steps(2);
      EXPECT_EQ(PhysicsScene::Log(gate).Triggers(), 1) << "placed back across the gate: no pass";
    }
  }
}

// A contact on a child's collider is delivered twice on that side: to the object holding the
// collider and to the object holding the body it belongs to. The coin still gets a single report.
TEST(PhysicsContacts, ColliderOnChildReachesItsObjectAndTheBodyObject) {
  PhysicsScene s;
  SceneObject& player = s.scene.CreateObject("Player");
  s.AddBody(player, Motion::Kinematic);
  // A solid of its own that overlaps its sensor (never reported) but not the coin.
  player.AddComponent<engine::SphereCollider>().SetCenter({-0.6f, 0, 0});
  auto& playerLog = player.AddComponent<physicstest::ContactLog>();
  // Motion::Static gives the sensor no body of its own, so its collider attaches to the body of
  // its parent, the player.
  SceneObject& sensor = s.Box("Sensor", {0, 0, 0}, Motion::Static, true, {1, 1, 1}, &player);
  SceneObject& coin = s.Box("Coin", {0.5f, 0, 0}, Motion::Static, true);
  s.Steps(1);
  EXPECT_EQ(sensor.GetComponent<engine::BoxCollider>()->AttachedRigidbody(), &PhysicsScene::Body(player));
  ASSERT_EQ(PhysicsScene::Log(coin).Triggers(), 1);
  const auto& fromCoin = PhysicsScene::Log(coin).seen[0];
  EXPECT_EQ(fromCoin.otherObject, "Sensor");  // triggers are routed by the other collider's object
  EXPECT_EQ(fromCoin.otherBodyObject, "Player");
  EXPECT_EQ(fromCoin.contact.otherBody.Get(), &PhysicsScene::Body(player));
  ASSERT_EQ(PhysicsScene::Log(sensor).Triggers(), 1);
  ASSERT_EQ(playerLog.Triggers(), 1);
  // The player has a collider too, but its entry must name the sensor's, which is the one that
  // touched the coin.
  EXPECT_EQ(playerLog.seen[0].contact.collider.Get(), sensor.GetComponent<engine::Collider>());
  EXPECT_EQ(playerLog.seen[0].otherObject, "Coin");
}

// The ground's top face is at y = 0 and the ball starts at 1, so it falls half a unit, which takes
// about a third of a second. Sixty steps are 1.2 seconds, enough to land and lie still, and the
// resting contact must not be counted again.
TEST(PhysicsContacts, CollisionCarriesPointNormalAndBodies) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  SceneObject& ground = s.Box("Ground", {0, -0.5f, 0}, Motion::Static, false, {10, 1, 10});
  SceneObject& ball = s.Ball("Ball", {0, 1, 0}, Motion::Dynamic);
  s.Steps(60);
  auto& ballLog = PhysicsScene::Log(ball);
  ASSERT_EQ(ballLog.Collisions(), 1) << "a ball resting on the ground touches it once";
  const engine::Contact& c = ballLog.seen[0].contact;
  EXPECT_EQ(c.otherCollider.Get(), ground.GetComponent<engine::Collider>());
  // Static ground has no Rigidbody, so the handle is empty, and otherBodyObject names the ground
  // itself.
  EXPECT_FALSE(c.otherBody);
  EXPECT_EQ(c.otherBodyObject.Get(), &ground);
  EXPECT_GT(c.normal.y, 0.9f) << "the normal points from the ground toward the ball";
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
  ASSERT_EQ(PhysicsScene::Log(ground).Collisions(), 1);
  const engine::Contact& g = PhysicsScene::Log(ground).seen[0].contact;
  // Each side gets the normal pointing toward itself, so the ground sees the opposite direction
  // from the ball.
  EXPECT_LT(g.normal.y, -0.9f);
  EXPECT_EQ(g.otherBody.Get(), &PhysicsScene::Body(ball));
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f) << "the ball rests on the ground";
}

// A component that acts on another object in its FixedTick, before the physics step of the same
// fixed step.
class FixedAction : public engine::Component {
 public:
  std::function<void()> action;
  // Runs the action in one fixed step only, however many follow. It is cleared after the call
  // returns, since clearing it earlier would destroy the callable while it is still running.
  void FixedTick() override {
    if (action) action();
    action = nullptr;
  }
};

// The runner is moved onto two triggers and one of them is taken away in the same FixedTick,
// before the physics step looks for overlaps. Kept is there to prove that the step did see the
// runner arrive, so silence about Gone means it was dropped and not that nothing was tested.
TEST(PhysicsContacts, ContactOfObjectGoneInTheSameStepIsDropped) {
  const char* cases[] = {"destroyed", "deactivated", "collider disabled"};
  for (const char* how : cases) {
    SCOPED_TRACE(how);
    PhysicsScene s;
    SceneObject& runner = s.Ball("Runner", {-3, 0, 0}, Motion::Kinematic);
    SceneObject& gone = s.Box("Gone", {0, 0, 0}, Motion::Static, true);
    SceneObject& kept = s.Box("Kept", {0, 0, 0.2f}, Motion::Static, true);
    auto& actor = s.scene.CreateObject("Actor").AddComponent<FixedAction>();
    s.Steps(1);
    // A std::string, so that the comparisons below compare text and not the addresses of literals.
    const std::string mode = how;
    actor.action = [&] {
      runner.GetTransform().SetPosition({0, 0, 0});
      if (mode == "destroyed") s.world.Destroy(gone);
      if (mode == "deactivated") gone.SetActive(false);
      if (mode == "collider disabled") gone.GetComponent<engine::Collider>()->SetEnabled(false);
    };
    // The second step checks that the removed object's contact is not merely delivered late.
    s.Steps(2);
    ASSERT_EQ(PhysicsScene::Log(runner).Triggers(), 1);
    EXPECT_EQ(PhysicsScene::Log(runner).seen[0].otherObject, "Kept");
    EXPECT_EQ(PhysicsScene::Log(kept).Triggers(), 1);
    // A destroyed object's log can no longer be read, so that case is judged from the other two
    // objects alone.
    if (mode != "destroyed") {
      EXPECT_EQ(PhysicsScene::Log(gone).Triggers(), 0);
    }
  }
}

// Both sides get the same handler, so the test doesn't depend on which of them is told first. The
// contact has two deliveries pending when the first handler runs, and destroying the other object
// must cancel the second. If both ran, the count would be 2.
TEST(PhysicsContacts, HandlerThatDestroysTheOtherSideStopsItsDelivery) {
  PhysicsScene s;
  SceneObject& runner = s.Ball("Runner", {0, 0, 0}, Motion::Kinematic);
  SceneObject& coin = s.Box("Coin", {0, 0, 0}, Motion::Static, true);
  int handled = 0;
  for (SceneObject* side : {&runner, &coin}) {
    PhysicsScene::Log(*side).onContact = [&s, &handled](const engine::Contact& c) {
      ++handled;
      s.world.Destroy(*c.otherObject);
    };
  }
  s.Steps(3);
  EXPECT_EQ(handled, 1) << "whichever side hears first removes the other, whose turn is dropped";
}

// The handler runs while the step is still handing out contacts, and it disables a collider,
// resizes another, moves one to a different body and creates a new object. The step must finish
// its round despite this, and the next one must work with the changed scene.
TEST(PhysicsContacts, ChangesFromInsideAHandlerAreSafeAndApplyNextStep) {
  PhysicsScene s;
  SceneObject& runner = s.Ball("Runner", {0, 0, 0}, Motion::Kinematic);
  SceneObject& coin = s.Box("Coin", {0, 0, 0}, Motion::Static, true);
  SceneObject& other = s.Box("Other", {0, 0, 0.3f}, Motion::Static, true);
  int coinContacts = 0;
  PhysicsScene::Log(coin).onContact = [&](const engine::Contact& c) {
    ++coinContacts;
    auto* mine = c.collider.Get();
    mine->SetEnabled(false);                                               // leaves the simulation at once
    c.otherObject->GetComponent<engine::Rigidbody>()->SetKinematic(true);  // unchanged flag
    // Resizing and re-parenting the same collider in one handler makes two changes to its shape
    // fall due together.
    other.GetComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    other.SetParent(&runner);  // now belongs to the runner's body
    s.scene.CreateObject("Late").AddComponent<engine::SphereCollider>().SetTrigger(true);
  };
  s.Steps(2);
  // The coin disabled its own collider on the first contact, so the second step has nothing to
  // report to it.
  EXPECT_EQ(coinContacts, 1);
  EXPECT_EQ(other.GetComponent<engine::Collider>()->AttachedRigidbody(), &PhysicsScene::Body(runner));
  // Re-enabled, the coin overlaps the runner again: a new contact.
  coin.GetComponent<engine::Collider>()->SetEnabled(true);
  s.Steps(2);
  EXPECT_EQ(coinContacts, 2);
}

// Front and Back have no bodies of their own and are parts of the cart's single body. Queries and
// contacts must still tell which of the two colliders was hit, since the body alone would not say.
TEST(PhysicsContacts, RaysAndContactsNameTheColliderOfABodyWithSeveral) {
  PhysicsScene s;
  SceneObject& cart = s.scene.CreateObject("Cart");
  s.AddBody(cart, Motion::Dynamic);
  SceneObject& front = s.Box("Front", {0, 0, 1}, Motion::Static, false, {1, 1, 1}, &cart);
  SceneObject& back = s.Box("Back", {0, 0, -1}, Motion::Static, false, {1, 1, 1}, &cart);
  SceneObject& wall = s.Box("Wall", {0, 0, 3}, Motion::Static);
  s.Steps(1);
  engine::RaycastHit hit;
  ASSERT_TRUE(s.Physics().Raycast({0, 0, -10}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Back");
  // This ray starts between the cart and the wall and looks back, so it meets Front first. The one
  // above comes from behind and meets Back.
  ASSERT_TRUE(s.Physics().Raycast({0, 0, 2}, {0, 0, -1}, 20, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Front");
  PhysicsScene::Body(cart).SetVelocity({0, 0, 5});
  // At 5 units per second the cart moves 0.1 per step, so twenty steps would take Front's face
  // from z = 1.5 to 3.5, past the wall's centre at 3, if nothing stopped it.
  s.Steps(20);
  ASSERT_EQ(PhysicsScene::Log(wall).Collisions(), 1);
  EXPECT_EQ(PhysicsScene::Log(wall).seen[0].otherObject, "Front");
  EXPECT_EQ(PhysicsScene::Log(wall).seen[0].otherBodyObject, "Cart");
  EXPECT_EQ(PhysicsScene::Log(front).Collisions(), 1);
  // A collision goes to the collider that touched and not to its siblings on the same body.
  EXPECT_EQ(PhysicsScene::Log(back).Collisions(), 0);
}

// The platform's local pose never changes; only its parent moves. The step therefore has to
// compare world poses, because a check of the platform's own transform would leave its body behind
// at the origin.
TEST(PhysicsWorld, KinematicBodyFollowsItsParentsTransform) {
  PhysicsScene s;
  SceneObject& rig = s.scene.CreateObject("Rig");
  SceneObject& platform = s.Box("Platform", {0, 0, 0}, Motion::Kinematic, false, {1, 1, 1}, &rig);
  SceneObject& pickup = s.Box("Pickup", {5, 0, 0}, Motion::Static, true);
  s.Steps(1);
  EXPECT_EQ(PhysicsScene::Log(pickup).Triggers(), 0);
  rig.GetTransform().SetPosition({5, 0, 0});  // only the parent moves
  s.Steps(1);
  EXPECT_EQ(PhysicsScene::Log(pickup).Triggers(), 1);
  engine::RaycastHit hit;
  // The pickup is in the same place but is a trigger, which a ray skips by default, so the hit is
  // the platform's top face at y = 0.5, 4.5 below the start.
  ASSERT_TRUE(s.Physics().Raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider.Get(), platform.GetComponent<engine::Collider>());
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST(PhysicsWorld, DynamicBodyFallsAndWritesItsPoseBack) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  SceneObject& ball = s.Ball("Ball", {0, 10, 0}, Motion::Dynamic);
  // Velocity is updated before position, so n steps drop g · dt² · n(n+1)/2. For 50 steps of 0.02
  // that is 9.81 · 0.0004 · 1275, about 5.00 against the exact 4.905, which is why the tolerance
  // below is 0.15.
  s.Steps(50);  // one second
  // Semi-implicit steps land slightly below the exact 0.5 g t² drop.
  EXPECT_NEAR(ball.GetTransform().Position().y, 10.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(PhysicsScene::Body(ball).Velocity().y, -9.81f, 0.01f);
  // Moved by code, it carries on from there.
  ball.GetTransform().SetPosition({3, 20, 0});
  s.Steps(1);
  EXPECT_NEAR(ball.GetTransform().Position().x, 3.0f, 1e-4f);
  // The jump keeps the speed gained so far: at about 10 units per second the step takes 0.2 off y
  // = 20, leaving about 19.8.
  EXPECT_GT(ball.GetTransform().Position().y, 19.5f);
}

// Three boxes stand in line along z, so each change of mask or trigger flag shows as a different
// nearest hit.
TEST(PhysicsWorld, RaycastSkipsTriggersAndOtherLayersUnlessAsked) {
  PhysicsScene s;
  SceneObject& sensor = s.Box("Sensor", {0, 0, 2}, Motion::Static, true);
  SceneObject& near = s.Box("Near", {0, 0, 5}, Motion::Static);
  near.SetLayer(3);
  SceneObject& far = s.Box("Far", {0, 0, 9}, Motion::Static);
  s.Steps(1);
  EXPECT_EQ(engine::PhysicsWorld::Current(), &s.Physics());
  engine::RaycastHit hit;
  // The direction has length 2 and is still accepted; the distance limit is a separate argument.
  ASSERT_TRUE(s.Physics().Raycast({0, 0, 0}, {0, 0, 2}, 20, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Near");
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Clearing bit 3 hides layer 3, where Near was put, so the ray goes on to Far.
  ASSERT_TRUE(s.Physics().Raycast({0, 0, 0}, {0, 0, 1}, 20, hit, ~(1u << 3)));
  EXPECT_EQ(hit.collider->Owner().Name(), "Far");
  // The last argument lets triggers count as hits, which makes the sensor at z = 2 the nearest.
  ASSERT_TRUE(s.Physics().Raycast({0, 0, 0}, {0, 0, 1}, 20, hit, engine::AllLayers, true));
  EXPECT_EQ(hit.collider->Owner().Name(), "Sensor");
  EXPECT_FALSE(s.Physics().Raycast({0, 0, 0}, {0, 0, 1}, 4, hit)) << "beyond the distance";
  EXPECT_FALSE(s.Physics().Raycast({0, 0, 0}, {0, 0, 0}, 20, hit)) << "no direction";
  std::vector<engine::Collider*> found;
  // The sphere covers z from 7 to 9, which reaches Far and stays clear of Near at 5. The return
  // value is the number of colliders put in the list.
  EXPECT_EQ(s.Physics().OverlapSphere({0, 0, 8}, 1.0f, found), 1u);
  EXPECT_EQ(found[0]->Owner().Name(), "Far");
  (void)sensor;
  (void)far;
}

// The lid starts as a collider without a body, joins the crate's body when it is re-parented, and
// becomes static again when that body is destroyed. Each change is checked through
// AttachedRigidbody and through whether the lid moves.
TEST(PhysicsWorld, ColliderMovedUnderABodyJoinsItsShape) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  SceneObject& crate = s.scene.CreateObject("Crate");
  crate.GetTransform().SetPosition({0, 10, 0});
  s.AddBody(crate, Motion::Dynamic);
  SceneObject& lid = s.Box("Lid", {0, 11, 0}, Motion::Static);
  s.Steps(1);
  EXPECT_EQ(lid.GetComponent<engine::Collider>()->AttachedRigidbody(), nullptr);
  lid.SetParent(&crate);
  // Measured after the re-parenting, so that it records the offset the lid must keep for as long
  // as the two fall together.
  const float gap = lid.GetTransform().Position().y - crate.GetTransform().Position().y;
  // Half a second of falling drops the pair by about 1.27 units, which takes the lid from 11 to
  // about 9.7.
  s.Steps(25);
  EXPECT_EQ(lid.GetComponent<engine::Collider>()->AttachedRigidbody(), &PhysicsScene::Body(crate));
  EXPECT_LT(lid.GetTransform().Position().y, 10.0f) << "the lid falls with the crate";
  EXPECT_NEAR(lid.GetTransform().Position().y - crate.GetTransform().Position().y, gap, 1e-4f);
  // Its body gone, it is static again where it is.
  s.world.Destroy(*crate.GetComponent<engine::Rigidbody>());
  // Lets the loss of the body take effect before the height is recorded; the ten steps after that
  // must not change it.
  s.Steps(2);
  const float y = lid.GetTransform().Position().y;
  s.Steps(10);
  EXPECT_EQ(lid.GetComponent<engine::Collider>()->AttachedRigidbody(), nullptr);
  EXPECT_FLOAT_EQ(lid.GetTransform().Position().y, y);
}

// Counts contacts without allocating, unlike ContactLog.
class ContactCounter : public engine::Component {
 public:
  int contacts = 0;
  void OnTriggerContact(const engine::Contact&) override { ++contacts; }
  void OnCollisionContact(const engine::Contact&) override { ++contacts; }
};

// Contacts go to every component of the object that is not being destroyed: a disabled one and
// one that has not started yet hear of them too.
TEST(PhysicsWorld, ContactsReachDisabledAndUnstartedComponents) {
  PhysicsScene s;
  SceneObject& coin = s.Box("Coin", {0, 0, 0}, Motion::Static, true);
  SceneObject& runner = s.Ball("Runner", {0, 0, -3}, Motion::Kinematic);
  auto& disabled = coin.AddComponent<ContactCounter>();
  disabled.SetEnabled(false);
  s.Steps(1);
  runner.GetTransform().SetPosition({0, 0, 0});
  // Added in the frame of the contact: the step comes before its start.
  auto& unstarted = coin.AddComponent<ContactCounter>();
  // The same contact must reach the disabled counter, the one not started yet and the coin's own
  // log, once each.
  s.Steps(1);
  EXPECT_EQ(disabled.contacts, 1);
  EXPECT_EQ(unstarted.contacts, 1);
  EXPECT_EQ(PhysicsScene::Log(coin).Triggers(), 1);
}

// Once its tables have grown, a physics step must run without touching the heap, even while
// contacts begin, end and are dispatched. The coins lie in a row along z, the runner moves down
// the row by its transform, and the fast ball flies through it.
TEST(PhysicsWorld, WarmStepWithContactsAllocatesNothing) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  s.Box("Ground", {0, -0.5f, 0}, Motion::Static, false, {40, 1, 40});
  for (int i = 0; i < 20; ++i)
    s.Box("Coin" + std::to_string(i), {0, 0.5f, static_cast<float>(i)}, Motion::Static, true);
  for (int i = 0; i < 5; ++i)
    s.Box("Crate" + std::to_string(i), {3, 0.5f + static_cast<float>(i), 0}, Motion::Dynamic);
  SceneObject& runner = s.Ball("Runner", {0, 0.5f, -2}, Motion::Kinematic, true);
  // Fast enough to be swept through the coins each step; it overtakes the runner on the way.
  SceneObject& dash = s.Ball("Dash", {0, 0.5f, -30}, Motion::Dynamic, false, 0.1f);
  // Without gravity the ball keeps to y = 0.5 and passes through every coin in the row.
  PhysicsScene::Body(dash).SetUseGravity(false);
  PhysicsScene::Body(dash).SetVelocity({0, 0, 40});
  // The logs allocate as they record, which would be counted against the step. They are destroyed
  // here and the five steps below let that take effect before anything is measured.
  for (const auto& root : s.scene.Roots()) {
    const auto* log = root->GetComponent<physicstest::ContactLog>();
    if (log != nullptr) s.world.Destroy(*const_cast<physicstest::ContactLog*>(log));
  }
  auto& counter = runner.AddComponent<ContactCounter>();
  auto& dashCounter = dash.AddComponent<ContactCounter>();
  auto& physics = s.Physics();
  s.Steps(5);
  // Puts the fast ball back at its start so that both runs play out alike. In 100 steps of 0.8 it
  // goes from z = -30 to 50, while the runner goes from -2 to 17.8, so the ball catches up with it
  // at around z = 7.
  const auto run = [&] {
    PhysicsScene::Body(dash).SetPosition({0, 0.5f, -30});
    PhysicsScene::Body(dash).SetVelocity({0, 0, 40});
    for (int i = 0; i < 100; ++i) {
      runner.GetTransform().SetPosition({0, 0.5f, -2.0f + 0.2f * static_cast<float>(i)});
      // The physics step is called directly, which leaves the rest of the frame out of the
      // allocation count.
      physics.FixedStep(engine::Time::FixedDeltaTime());
    }
  };
  // The first run brings the simulation's pair tables to their working size (they grow as new
  // pairs appear); the second meets the same pairs again.
  run();
  counter.contacts = 0;
  dashCounter.contacts = 0;
  const auto before = physics.Stats().dispatchedContacts;
  {
    // Counts for as long as it is in scope, so it covers the second run and none of the warm-up.
    testsupport::AllocationScope scope;
    run();
    EXPECT_EQ(scope.Count(), 0u) << "the engine's own allocations: " << scope.OwnCount();
  }
  EXPECT_GT(physics.Stats().dispatchedContacts, before + 10) << "the runner passed through the coins";
  EXPECT_GE(counter.contacts, 20);
  // Twenty coins plus the runner, which is itself a trigger, make 21. A higher number would mean
  // that one pass was reported twice.
  EXPECT_EQ(dashCounter.contacts, 21) << "the dash passed every coin and the runner once";
}

// Bodies and colliders switched on and off, re-parented, retyped, destroyed and made anew at
// random, from outside the step and from inside contact handlers; afterwards the simulation holds
// exactly the bodies and colliders that are active and enabled.
TEST(PhysicsWorld, RandomChangesKeepTheSimulationInStepWithTheScene) {
  PhysicsScene s;
  s.Physics().SetGravity({0, -9.81f, 0});
  // The fixed seed gives the same sequence of numbers each time the test runs.
  std::mt19937 random(20261223);
  // Returns 0 to n - 1, and n must be above zero. The object list meets this because thirty
  // objects are made before the first change.
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<engine::Handle<SceneObject>> objects;
  const auto make = [&] {
    // Positions fall on a 5 by 3 grid with 0.6 between neighbours, closer than the objects are
    // wide, so overlaps are frequent.
    const Vec3 at{static_cast<float>(pick(5)) * 0.6f, static_cast<float>(pick(3)) * 0.6f, 0};
    SceneObject& o = pick(2) == 0 ? s.Box("Box", at, static_cast<Motion>(pick(3)), pick(3) == 0)
                                  : s.Ball("Ball", at, static_cast<Motion>(pick(3)), pick(3) == 0);
    // Handles, because objects in this list are destroyed later and the entry must then be able to
    // say that it is empty.
    objects.emplace_back(&o);
    return &o;
  };
  // Gives null when the entry drawn is destroyed or about to be; change() then makes a new object,
  // so the scene does not run dry.
  const auto anyObject = [&]() -> SceneObject* {
    SceneObject* o = objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].Get();
    return o != nullptr && !o->IsDestroying() ? o : nullptr;
  };
  const auto change = [&] {
    SceneObject* o = anyObject();
    if (o == nullptr) {
      make();
      return;
    }
    // The test destroys whole objects and bodies but never a collider alone, so a live object
    // still has one. The body can be null, for static objects and after case 7, and is checked
    // each time.
    engine::Collider* collider = o->GetComponent<engine::Collider>();
    engine::Rigidbody* body = o->GetComponent<engine::Rigidbody>();
    switch (pick(9)) {
      case 0:
        o->SetActive(!o->ActiveSelf());
        break;
      case 1:
        collider->SetEnabled(!collider->Enabled());
        break;
      case 2:
        collider->SetTrigger(!collider->IsTrigger());
        break;
      case 3:
        if (body != nullptr) body->SetKinematic(!body->IsKinematic());
        break;
      case 4:
        if (body != nullptr) body->SetEnabled(!body->Enabled());
        break;
      case 5: {
        SceneObject* parent = anyObject();
        // Drawing the object itself, or an entry that is gone, detaches it to the root.
        o->SetParent(parent == o ? nullptr : parent);
        break;
      }
      case 6:
        s.world.Destroy(*o);
        break;
      case 7:
        if (body != nullptr) s.world.Destroy(*body);
        break;
      default:
        make();
        break;
    }
  };
  for (int i = 0; i < 30; ++i) make();
  for (const auto& h : objects) {
    // Only the first thirty objects get a handler. About one contact in four then changes the
    // scene in the middle of a step, on top of the three changes made before each step.
    PhysicsScene::Log(*h).onContact = [&](const engine::Contact&) {
      if (pick(4) == 0) change();
    };
  }
  for (int frame = 0; frame < 300; ++frame) {
    for (int i = 0; i < 3; ++i) change();
    s.Steps(1);
  }
  // With the handlers removed, the last two steps change nothing more and only carry out what is
  // still pending, so the counts below compare a settled scene.
  for (const auto& h : objects) {
    if (h) PhysicsScene::Log(*h).onContact = nullptr;
  }
  s.Steps(2);
  std::uint32_t colliders = 0;
  std::uint32_t bodies = 0;
  // Counts from the scene tree, independently of the physics world, so a body or collider left
  // behind in the simulation shows up just as a forgotten one does.
  for (const auto& root : s.scene.Roots()) {
    std::vector<engine::Collider*> cs;
    root->GetComponentsInChildren(cs);
    for (auto* c : cs) colliders += c->IsActiveAndEnabled() ? 1u : 0u;
    std::vector<engine::Rigidbody*> bs;
    root->GetComponentsInChildren(bs);
    for (auto* b : bs) bodies += b->IsActiveAndEnabled() ? 1u : 0u;
  }
  EXPECT_EQ(s.Physics().Stats().colliders, colliders);
  EXPECT_EQ(s.Physics().Stats().bodies, bodies);
  // Guards against a run in which too few contacts happened for the handlers to matter.
  EXPECT_GT(s.Physics().Stats().dispatchedContacts, 50u);
}

// The handler calls FixedStep while a step is already handing out contacts. The inner call must
// log an error and return without stepping, so the outer one still delivers its single trigger
// contact.
TEST(PhysicsWorld, StepFromInsideAHandlerIsRefused) {
  PhysicsScene s;
  SceneObject& a = s.Ball("A", {0, 0, 0}, Motion::Kinematic);
  s.Box("B", {0, 0, 0}, Motion::Static, true);
  engine::LogCapture capture;
  PhysicsScene::Log(a).onContact = [&s](const engine::Contact&) { s.Physics().FixedStep(0.02f); };
  s.Steps(1);
  EXPECT_EQ(PhysicsScene::Log(a).Triggers(), 1);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "contact handler"));
}

}  // namespace

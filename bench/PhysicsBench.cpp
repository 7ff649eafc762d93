// One fixed physics step of a level-sized scene, stepped by our engine and by the simulation
// library directly, in one run: 300 static trigger pickups, 60 kinematic wall pieces, 20 standing
// figures of 10 joined bodies each (a kinematic spine that sways back and forth, nine dynamic
// limbs) and a fast player-like capsule with a trigger sensor that runs through all of it.
//
// The engine side is what the game does each step: move the spines' transforms, re-impose the
// player's forward speed, and call the physics system's step, which applies the changes, steps,
// writes poses back and dispatches the contacts to components. The direct side builds the same
// bodies, shapes, flags and constraints in the library, moves the same things and scans the same
// contact manifolds for new touching pairs. Printed: both times per step, their ratio, and heap
// allocations per engine step (a warm step allocates nothing).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"

namespace {

using engine::Vec3;

constexpr float Step = 0.02f;
constexpr int PickupCount = 300;
constexpr int WallCount = 10;  // of 6 pieces
constexpr int FigureCount = 20;
constexpr float TrackLength = 600.0f;
constexpr float PlayerSpeed = 30.0f;
constexpr int WarmSteps = 200;
// The player runs between two lanes of pickups, so its sensor meets both, and brushes the arms of
// the figures on either side.
constexpr float PlayerLane = 1.0f;

// The same categories the engine gives its objects, so both sides pair the same objects.
enum : int { StaticSolid = 1, StaticTrigger = 2, KinematicSolid = 4, DynamicSolid = 8, BodyTrigger = 16 };
constexpr int MaskStaticSolid = DynamicSolid | BodyTrigger;
constexpr int MaskStaticTrigger = KinematicSolid | DynamicSolid | BodyTrigger;
constexpr int MaskKinematic = DynamicSolid | StaticTrigger | BodyTrigger;
constexpr int MaskDynamic = StaticSolid | KinematicSolid | DynamicSolid | StaticTrigger | BodyTrigger;
constexpr int MaskBodyTrigger = StaticSolid | StaticTrigger | KinematicSolid | DynamicSolid | BodyTrigger;

// ---------------------------------------------------------------------------------------------
// The level, as data both sides build from.

struct Part {
  int parent;     // index of the part it hangs from; -1 for the spine
  bool sphere;    // else a capsule
  int direction;  // capsule axis
  float radius;
  float height;  // capsule length, caps included
  Vec3 offset;   // from the spine's position
  Vec3 anchor;   // the joint, in the part's own space
};

const Part FigureParts[10] = {
    {-1, false, 1, 0.2f, 0.7f, {0, 0, 0}, {}},                    // spine
    {0, true, 1, 0.18f, 0, {0, 0.55f, 0}, {0, -0.2f, 0}},         // head
    {0, false, 0, 0.08f, 0.4f, {-0.4f, 0.25f, 0}, {0.2f, 0, 0}},  // upper arms
    {0, false, 0, 0.08f, 0.4f, {0.4f, 0.25f, 0}, {-0.2f, 0, 0}},
    {2, false, 0, 0.07f, 0.4f, {-0.82f, 0.25f, 0}, {0.2f, 0, 0}},  // lower arms
    {3, false, 0, 0.07f, 0.4f, {0.82f, 0.25f, 0}, {-0.2f, 0, 0}},
    {0, false, 1, 0.1f, 0.45f, {-0.12f, -0.6f, 0}, {0, 0.23f, 0}},  // upper legs
    {0, false, 1, 0.1f, 0.45f, {0.12f, -0.6f, 0}, {0, 0.23f, 0}},
    {6, false, 1, 0.09f, 0.45f, {-0.12f, -1.05f, 0}, {0, 0.23f, 0}},  // lower legs
    {7, false, 1, 0.09f, 0.45f, {0.12f, -1.05f, 0}, {0, 0.23f, 0}},
};

Vec3 PickupPosition(int i) {
  return {static_cast<float>(i % 3 - 1) * 2.0f, 0.5f, 2.0f * static_cast<float>(i)};
}
// Walls stand across the left lanes; the player's path grazes them with its sensor only.
Vec3 WallPiecePosition(int wall, int piece) {
  return {static_cast<float>(piece % 3 - 2), 0.5f + static_cast<float>(piece / 3),
          30.0f + 60.0f * static_cast<float>(wall)};
}
Vec3 SpineHome(int figure) {
  return {static_cast<float>(figure % 3 - 1) * 2.0f, 1.25f, 15.0f + 30.0f * static_cast<float>(figure)};
}
// The spines sway along the track: kinematic motion every step.
Vec3 SpineAt(int figure, int step) {
  return SpineHome(figure) +
         Vec3{0, 0, 1.5f * std::sin(0.05f * static_cast<float>(step) + static_cast<float>(figure))};
}

struct Timing {
  double nanosecondsPerStep = 0;
  double allocationsPerStep = 0;
  double contactsPerStep = 0;
};
Timing g_engine;
Timing g_direct;

// ---------------------------------------------------------------------------------------------
// Our engine

class PickupCounter : public engine::Component {
 public:
  std::int64_t* count = nullptr;
  void OnTriggerContact(const engine::Contact& contact) override {
    if (contact.otherBodyObject) ++*count;
  }
  void OnCollisionContact(const engine::Contact&) override { ++*count; }
};

void EngineStep(benchmark::State& state) {
  engine::Time::Reset();
  engine::World world;
  engine::Scene& scene = world.CreateScene("Level");
  std::int64_t contacts = 0;

  engine::SceneObject& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, TrackLength * 0.5f});
  ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, TrackLength + 40});

  engine::SceneObject& pickups = scene.CreateObject("Pickups");
  for (int i = 0; i < PickupCount; ++i) {
    engine::SceneObject& pickup = pickups.CreateChild("Pickup");
    pickup.GetTransform().SetPosition(PickupPosition(i));
    auto& box = pickup.AddComponent<engine::BoxCollider>();
    box.SetSize({0.6f, 0.6f, 0.6f});
    box.SetTrigger(true);
    pickup.AddComponent<PickupCounter>().count = &contacts;
  }
  for (int w = 0; w < WallCount; ++w) {
    engine::SceneObject& wall = scene.CreateObject("Wall");
    for (int p = 0; p < 6; ++p) {
      engine::SceneObject& piece = wall.CreateChild("Piece");
      piece.GetTransform().SetPosition(WallPiecePosition(w, p));
      piece.AddComponent<engine::Rigidbody>().SetKinematic(true);
      piece.AddComponent<engine::BoxCollider>();
    }
  }
  std::vector<engine::SceneObject*> spines;
  for (int f = 0; f < FigureCount; ++f) {
    engine::SceneObject& figure = scene.CreateObject("Figure");
    std::vector<engine::Rigidbody*> bodies;
    for (const Part& part : FigureParts) {
      engine::SceneObject& object = figure.CreateChild("Part");
      object.GetTransform().SetPosition(SpineHome(f) + part.offset);
      auto& body = object.AddComponent<engine::Rigidbody>();
      body.SetKinematic(part.parent < 0);
      if (part.sphere) {
        object.AddComponent<engine::SphereCollider>().SetRadius(part.radius);
      } else {
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(part.radius);
        capsule.SetHeight(part.height);
        capsule.SetDirection(part.direction);
      }
      if (part.parent >= 0) {
        auto& joint = object.AddComponent<engine::CharacterJoint>();
        joint.SetConnectedBody(bodies[static_cast<std::size_t>(part.parent)]);
        joint.SetAnchor(part.anchor);
        joint.SetLimits(60, 60, 30);
      } else {
        spines.push_back(&object);
      }
      bodies.push_back(&body);
    }
  }
  engine::SceneObject& player = scene.CreateObject("Player");
  player.GetTransform().SetPosition({PlayerLane, 1, 0});
  auto& playerBody = player.AddComponent<engine::Rigidbody>();
  playerBody.SetUseGravity(false);
  playerBody.SetFreezeRotation(true);
  auto& capsule = player.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(0.4f);
  capsule.SetHeight(1.6f);
  player.AddComponent<PickupCounter>().count = &contacts;
  engine::SceneObject& sensor = player.CreateChild("Sensor");
  auto& sensorSphere = sensor.AddComponent<engine::SphereCollider>();
  sensorSphere.SetRadius(0.8f);
  sensorSphere.SetTrigger(true);

  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  int step = 0;
  int crossings = 0;
  const auto oneStep = [&] {
    for (std::size_t f = 0; f < spines.size(); ++f)
      spines[f]->GetTransform().SetPosition(SpineAt(static_cast<int>(f), step));
    Vec3 at = player.GetTransform().Position();
    if (at.z > TrackLength) {
      playerBody.SetPosition({PlayerLane, 1, 0});
      ++crossings;
    }
    playerBody.SetVelocity({0, 0, PlayerSpeed});
    physics.FixedStep(Step);
    ++step;
  };
  for (int i = 0; i < WarmSteps; ++i) oneStep();

  const std::int64_t contactsBefore = contacts;
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) oneStep();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto steps = static_cast<double>(state.iterations());
  g_engine.nanosecondsPerStep =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / steps;
  g_engine.allocationsPerStep =
      static_cast<double>(testsupport::AllocationCount() - allocationsBefore) / steps;
  g_engine.contactsPerStep = static_cast<double>(contacts - contactsBefore) / steps;
  state.counters["allocs_per_step"] = g_engine.allocationsPerStep;
  state.counters["contacts_per_step"] = g_engine.contactsPerStep;
  state.counters["crossings"] = crossings;
  state.counters["bodies"] = physics.Stats().bodies;
  state.counters["colliders"] = physics.Stats().colliders;
  state.counters["joints"] = physics.Stats().joints;
}

// ---------------------------------------------------------------------------------------------
// The library directly

btTransform At(const Vec3& p) {
  return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
}

std::unique_ptr<btCollisionShape> PartShape(const Part& part) {
  if (part.sphere) return std::make_unique<btSphereShape>(part.radius);
  const float height = std::max(part.height - 2 * part.radius, 0.0f);
  if (part.direction == 0) return std::make_unique<btCapsuleShapeX>(part.radius, height);
  return std::make_unique<btCapsuleShape>(part.radius, height);
}

struct Direct {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCompoundShape>> compounds;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  struct Anchored {
    btConeTwistConstraint* constraint;
    btTransform movingFrame;
    btRigidBody* spine;
    btTransform spineFrame;
  };
  std::vector<Anchored> anchored;
  std::vector<btRigidBody*> spines;
  btRigidBody* player = nullptr;
  btCollisionObject* sensor = nullptr;
  std::vector<std::uint64_t> touching;
  std::vector<std::uint64_t> next;
  std::int64_t newPairs = 0;
  int crossings = 0;

  Direct() {
    world.setGravity(btVector3(0, -9.81f, 0));
    touching.reserve(1024);
    next.reserve(1024);
  }
  ~Direct() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
    shapes.push_back(std::move(shape));
    return shapes.back().get();
  }
  btCollisionObject& StaticObject(btCollisionShape* shape, const Vec3& at, bool trigger) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setWorldTransform(At(at));
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    world.addCollisionObject(object.get(), trigger ? StaticTrigger : StaticSolid,
                             trigger ? MaskStaticTrigger : MaskStaticSolid);
    objects.push_back(std::move(object));
    return *objects.back();
  }
  btRigidBody& Body(btCollisionShape* shape, const Vec3& at, bool kinematic) {
    auto compound = std::make_unique<btCompoundShape>(false, 0);
    compound->addChildShape(btTransform::getIdentity(), shape);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) compound->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : 1, nullptr, compound.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setCenterOfMassTransform(At(at));
    body->setDamping(0, 0.05f / 1.05f);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    world.addRigidBody(body.get(), kinematic ? KinematicSolid : DynamicSolid,
                       kinematic ? MaskKinematic : MaskDynamic);
    compounds.push_back(std::move(compound));
    bodies.push_back(std::move(body));
    return *bodies.back();
  }

  void Build() {
    StaticObject(Keep(std::make_unique<btBoxShape>(btVector3(20, 0.5f, TrackLength * 0.5f + 20))),
                 {0, -0.5f, TrackLength * 0.5f}, false);
    for (int i = 0; i < PickupCount; ++i) {
      StaticObject(Keep(std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f))), PickupPosition(i), true);
    }
    for (int w = 0; w < WallCount; ++w) {
      for (int p = 0; p < 6; ++p) {
        Body(Keep(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))), WallPiecePosition(w, p), true);
      }
    }
    for (int f = 0; f < FigureCount; ++f) {
      std::vector<btRigidBody*> parts;
      for (const Part& part : FigureParts) {
        btRigidBody& body = Body(Keep(PartShape(part)), SpineHome(f) + part.offset, part.parent < 0);
        if (part.parent < 0) {
          spines.push_back(&body);
        } else {
          btRigidBody& parent = *parts[static_cast<std::size_t>(part.parent)];
          const btTransform frameA(btQuaternion::getIdentity(),
                                   btVector3(part.anchor.x, part.anchor.y, part.anchor.z));
          const btTransform worldFrame = body.getWorldTransform() * frameA;
          const btTransform frameB = parent.getWorldTransform().inverse() * worldFrame;
          std::unique_ptr<btConeTwistConstraint> joint;
          if (part.parent == 0) {
            // Held to a point that follows the kinematic spine, as the engine does.
            joint = std::make_unique<btConeTwistConstraint>(body, btTypedConstraint::getFixedBody(), frameA,
                                                            worldFrame);
            anchored.push_back({joint.get(), frameA, &parent, frameB});
          } else {
            joint = std::make_unique<btConeTwistConstraint>(body, parent, frameA, frameB);
          }
          joint->setLimit(60 * engine::math::Deg2Rad, 60 * engine::math::Deg2Rad, 30 * engine::math::Deg2Rad);
          world.addConstraint(joint.get(), true);
          body.setIgnoreCollisionCheck(&parent, true);
          parent.setIgnoreCollisionCheck(&body, true);
          constraints.push_back(std::move(joint));
        }
        parts.push_back(&body);
      }
    }
    player = &Body(Keep(std::make_unique<btCapsuleShape>(0.4f, 0.8f)), {PlayerLane, 1, 0}, false);
    player->setAngularFactor(0);
    player->setFlags(player->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    player->setGravity(btVector3(0, 0, 0));
    auto sensorObject = std::make_unique<btCollisionObject>();
    sensorObject->setCollisionShape(Keep(std::make_unique<btSphereShape>(0.8f)));
    sensorObject->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    sensorObject->forceActivationState(DISABLE_DEACTIVATION);
    sensorObject->setWorldTransform(player->getWorldTransform());
    world.addCollisionObject(sensorObject.get(), BodyTrigger, MaskBodyTrigger);
    sensorObject->setIgnoreCollisionCheck(player, true);
    player->setIgnoreCollisionCheck(sensorObject.get(), true);
    sensor = sensorObject.get();
    objects.push_back(std::move(sensorObject));
  }

  void Scan() {
    next.clear();
    const int count = dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        if (manifold->getContactPoint(p).getDistance() > 0) continue;
        auto a = reinterpret_cast<std::uintptr_t>(manifold->getBody0());
        auto b = reinterpret_cast<std::uintptr_t>(manifold->getBody1());
        if (a > b) std::swap(a, b);
        next.push_back((static_cast<std::uint64_t>(a) << 32) ^ static_cast<std::uint64_t>(b));
        break;
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    for (const std::uint64_t key : next) {
      if (!std::binary_search(touching.begin(), touching.end(), key)) ++newPairs;
    }
    touching.swap(next);
  }

  void StepOnce(int step) {
    for (std::size_t f = 0; f < spines.size(); ++f)
      spines[f]->setWorldTransform(At(SpineAt(static_cast<int>(f), step)));
    for (const Anchored& a : anchored)
      a.constraint->setFrames(a.movingFrame, a.spine->getWorldTransform() * a.spineFrame);
    if (player->getWorldTransform().getOrigin().z() > TrackLength) {
      player->setCenterOfMassTransform(At({PlayerLane, 1, 0}));
      ++crossings;
    }
    player->setLinearVelocity(btVector3(0, 0, PlayerSpeed));
    player->activate(true);
    sensor->setWorldTransform(player->getWorldTransform());
    world.stepSimulation(Step, 0, Step);
    Scan();
  }
};

void DirectStep(benchmark::State& state) {
  Direct direct;
  direct.Build();
  int step = 0;
  for (int i = 0; i < WarmSteps; ++i) direct.StepOnce(step++);
  const std::int64_t pairsBefore = direct.newPairs;
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) direct.StepOnce(step++);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto steps = static_cast<double>(state.iterations());
  g_direct.nanosecondsPerStep =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / steps;
  g_direct.allocationsPerStep =
      static_cast<double>(testsupport::AllocationCount() - allocationsBefore) / steps;
  g_direct.contactsPerStep = static_cast<double>(direct.newPairs - pairsBefore) / steps;
  state.counters["allocs_per_step"] = g_direct.allocationsPerStep;
  state.counters["new_pairs_per_step"] = g_direct.contactsPerStep;
  state.counters["crossings"] = direct.crossings;
}

BENCHMARK(EngineStep)->MinTime(2.0);
BENCHMARK(DirectStep)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_engine.nanosecondsPerStep > 0 && g_direct.nanosecondsPerStep > 0) {
    std::printf(
        "physics step: engine %.1f us, direct %.1f us, ratio %.2f, engine allocations per step %.3f\n",
        g_engine.nanosecondsPerStep / 1000.0, g_direct.nanosecondsPerStep / 1000.0,
        g_engine.nanosecondsPerStep / g_direct.nanosecondsPerStep, g_engine.allocationsPerStep);
  }
  return 0;
}

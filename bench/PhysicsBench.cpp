// One fixed physics step of a level-sized scene, stepped by our engine and by the simulation
// library directly: 300 static trigger pickups, 60 kinematic wall pieces, 20 standing figures of
// 10 joined bodies each (a kinematic spine that sways back and forth, nine dynamic limbs) and a
// player-like capsule with a trigger sensor that runs through all of it at each of the game's
// running speeds.
//
// The engine side is what the game does each step: move the spines' transforms, re-impose the
// player's forward speed, and call the physics system's step, which applies the changes, steps,
// writes poses back, finds the contacts that began and dispatches them to components. The direct
// side is the program one would write by hand on the library for the same game: the same bodies
// with plain shapes, margins, flags and joint frames, added in the order the engine adds them
// (that order shapes the broad phase, and with it the order in which the solver meets contacts),
// the same moves, and the same contact rules (a pair begins when a point reaches distance 0 and
// lasts while its manifold keeps a point; a body that moved further than its own thickness is
// swept for the triggers it passed). Both count the trigger and collision pairs that begin in
// each step; --check runs both side by side and fails when the pairs that begin or any body's
// path differ.
//
// Printed: both times per step, their ratio, and heap allocations per step of each side (the
// library's own included). bench/compare physics gives the instruction counts.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/CompareRun.h"
#include "engine/core/Log.h"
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

constexpr float PhysicsStep = 0.02f;
constexpr int PickupCount = 300;
constexpr int WallCount = 10;  // of 6 pieces
constexpr int FigureCount = 20;
constexpr float TrackLength = 600.0f;
constexpr int WarmSteps = 200;
// The running speeds, units per second: the shipped tuning's two (12, 20), a high-scoring finish
// sprint (about 51) and the tuning's built-in defaults (101, 151). From 51 on the runner moves
// more than its own thickness in a step, so the engine sweeps it for the triggers it passed.
constexpr float Speeds[] = {12, 20, 51, 101, 151};
// The player runs between two lanes of pickups, so its sensor meets both, and brushes the arms of
// the figures on either side.
constexpr float PlayerLane = 1.0f;
// Objects by build order: the ground, the pickups, the wall pieces, the figures' parts, the
// runner, its sensor.
constexpr int RunnerId = 1 + PickupCount + WallCount * 6 + FigureCount * 10;
constexpr int SensorId = RunnerId + 1;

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

// What either side reports after a step.
struct StepResult {
  int triggers = 0;    // trigger pairs that began
  int collisions = 0;  // collision pairs that began
  Vec3 runner;         // the runner's position after the step
};

// A pair that began, by the two objects' places in the build order (the same on both sides), for
// --check to name the pairs on which the sides disagree.
struct BegunPair {
  int low;
  int high;
  bool trigger;
  bool operator==(const BegunPair&) const = default;
  bool operator<(const BegunPair& o) const {
    return low != o.low ? low < o.low : (high != o.high ? high < o.high : trigger < o.trigger);
  }
};

class Side {
 public:
  virtual ~Side() = default;
  virtual StepResult Step() = 0;
  virtual const char* Name() const = 0;
  // Record the pairs that begin in each step (check only: it costs a handler per contact).
  virtual void RecordPairs(std::vector<BegunPair>* out) = 0;
  // Every collider's object's position, in build order.
  virtual void Positions(std::vector<Vec3>& out) const = 0;
};

// ---------------------------------------------------------------------------------------------
// Our engine

// Names a collider's object by its build order and records the pairs it begins with objects
// later in that order.
class PairTag final : public engine::Component {
 public:
  PairTag(int id, std::vector<BegunPair>* out) : m_id(id), m_out(out) {}
  void OnTriggerContact(const engine::Contact& contact) override { Record(contact); }
  void OnCollisionContact(const engine::Contact& contact) override { Record(contact); }

 private:
  void Record(const engine::Contact& contact) {
    // A child collider's contact reaches its body's object too; count it once, on its own object.
    if (&contact.collider->Owner() != &Owner()) return;
    const PairTag* other = contact.otherCollider->Owner().GetComponent<PairTag>();
    if (other != nullptr && m_id < other->m_id) m_out->push_back({m_id, other->m_id, contact.isTrigger});
  }
  int m_id;
  std::vector<BegunPair>* m_out;
};

class EngineSide final : public Side {
 public:
  explicit EngineSide(float speed) : m_speed(speed) {
    engine::Time::Reset();
    engine::Scene& scene = m_world.CreateScene("Level");

    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, TrackLength * 0.5f});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, TrackLength + 40});
    m_tagged.push_back(&ground);

    engine::SceneObject& pickups = scene.CreateObject("Pickups");
    for (int i = 0; i < PickupCount; ++i) {
      engine::SceneObject& pickup = pickups.CreateChild("Pickup");
      pickup.GetTransform().SetPosition(PickupPosition(i));
      auto& box = pickup.AddComponent<engine::BoxCollider>();
      m_tagged.push_back(&pickup);
      box.SetSize({0.6f, 0.6f, 0.6f});
      box.SetTrigger(true);
    }
    for (int w = 0; w < WallCount; ++w) {
      engine::SceneObject& wall = scene.CreateObject("Wall");
      for (int p = 0; p < 6; ++p) {
        engine::SceneObject& piece = wall.CreateChild("Piece");
        piece.GetTransform().SetPosition(WallPiecePosition(w, p));
        piece.AddComponent<engine::Rigidbody>().SetKinematic(true);
        piece.AddComponent<engine::BoxCollider>();
        m_tagged.push_back(&piece);
      }
    }
    for (int f = 0; f < FigureCount; ++f) {
      engine::SceneObject& figure = scene.CreateObject("Figure");
      std::vector<engine::Rigidbody*> bodies;
      for (const Part& part : FigureParts) {
        engine::SceneObject& object = figure.CreateChild("Part");
        m_tagged.push_back(&object);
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
          m_spines.push_back(&object);
        }
        bodies.push_back(&body);
      }
    }
    m_player = &scene.CreateObject("Player");
    m_tagged.push_back(m_player);
    m_player->GetTransform().SetPosition({PlayerLane, 1, 0});
    m_playerBody = &m_player->AddComponent<engine::Rigidbody>();
    m_playerBody->SetUseGravity(false);
    m_playerBody->SetFreezeRotation(true);
    auto& capsule = m_player->AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.6f);
    engine::SceneObject& sensor = m_player->CreateChild("Sensor");
    m_tagged.push_back(&sensor);
    auto& sensorSphere = sensor.AddComponent<engine::SphereCollider>();
    sensorSphere.SetRadius(0.8f);
    sensorSphere.SetTrigger(true);
    m_physics = &engine::PhysicsWorld::Of(m_world);
  }

  const char* Name() const override { return "engine"; }
  void Positions(std::vector<Vec3>& out) const override {
    out.clear();
    for (const engine::SceneObject* o : m_tagged) out.push_back(o->GetTransform().Position());
  }
  void RecordPairs(std::vector<BegunPair>* out) override {
    for (std::size_t i = 0; i < m_tagged.size(); ++i)
      m_tagged[i]->AddComponent<PairTag>(static_cast<int>(i), out);
  }

  StepResult Step() override {
    for (std::size_t f = 0; f < m_spines.size(); ++f)
      m_spines[f]->GetTransform().SetPosition(SpineAt(static_cast<int>(f), m_step));
    if (m_player->GetTransform().Position().z > TrackLength) m_playerBody->SetPosition({PlayerLane, 1, 0});
    m_playerBody->SetVelocity({0, 0, m_speed});
    m_physics->FixedStep(PhysicsStep);
    ++m_step;
    const engine::PhysicsStats& stats = m_physics->Stats();
    return {static_cast<int>(stats.triggerContacts), static_cast<int>(stats.collisionContacts),
            m_player->GetTransform().Position()};
  }

 private:
  float m_speed;
  engine::World m_world;
  engine::PhysicsWorld* m_physics = nullptr;
  std::vector<engine::SceneObject*> m_spines;
  engine::SceneObject* m_player = nullptr;
  engine::Rigidbody* m_playerBody = nullptr;
  std::vector<engine::SceneObject*> m_tagged;  // every collider's object, in build order
  int m_step = 0;
};

// ---------------------------------------------------------------------------------------------
// The library directly

btVector3 TwistFrom(1, 0, 0);
btVector3 TwistAxis(0, 1, 0);

btTransform At(const Vec3& p) {
  return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
}

std::unique_ptr<btCollisionShape> PartShape(const Part& part) {
  if (part.sphere) return std::make_unique<btSphereShape>(part.radius);
  const float height = std::max(part.height - 2 * part.radius, 0.0f);
  if (part.direction == 0) return std::make_unique<btCapsuleShapeX>(part.radius, height);
  return std::make_unique<btCapsuleShape>(part.radius, height);
}

// A box with its collision margin at 0.02 (half the library's default), as the game's boxes
// have it: the margin lies inside a box, and a thinner one keeps thin boxes true to size.
std::unique_ptr<btCollisionShape> BoxShape(const btVector3& halfExtents) {
  auto box = std::make_unique<btBoxShape>(halfExtents);
  box->setMargin(std::min(btScalar(0.04), halfExtents[halfExtents.minAxis()]) * btScalar(0.5));
  return box;
}

float Thinnest(const btCollisionShape& shape) {
  btVector3 low;
  btVector3 high;
  shape.getAabb(btTransform::getIdentity(), low, high);
  const btVector3 extent = high - low;
  return extent[extent.minAxis()];
}

class DirectSide final : public Side {
 public:
  explicit DirectSide(float speed) : m_speed(speed) {
    m_world.setGravity(btVector3(0, -9.81f, 0));
    m_touching.reserve(1024);
    m_next.reserve(1024);
    m_hits.reserve(1024);
    m_world.getPairCache()->setOverlapFilterCallback(&m_filter);
    Build();
  }
  ~DirectSide() override {
    for (auto& c : m_constraints) m_world.removeConstraint(c.get());
    for (auto& b : m_bodies) m_world.removeRigidBody(b.get());
    for (auto& o : m_objects) m_world.removeCollisionObject(o.get());
  }

  const char* Name() const override { return "direct"; }
  void RecordPairs(std::vector<BegunPair>* out) override { m_record = out; }
  void Positions(std::vector<Vec3>& out) const override {
    out.assign(static_cast<std::size_t>(SensorId) + 1, Vec3{});
    for (int i = 0; i < m_world.getNumCollisionObjects(); ++i) {
      const btCollisionObject* o = m_world.getCollisionObjectArray()[i];
      const btVector3& at = o->getWorldTransform().getOrigin();
      out[static_cast<std::size_t>(o->getUserIndex())] = {at.x(), at.y(), at.z()};
    }
  }

  StepResult Step() override {
    for (std::size_t f = 0; f < m_spines.size(); ++f)
      m_spines[f]->setWorldTransform(At(SpineAt(static_cast<int>(f), m_step)));
    for (const Anchored& a : m_anchored)
      a.constraint->setFrames(a.movingFrame, a.spine->getWorldTransform() * a.spineFrame);
    if (m_player->getWorldTransform().getOrigin().z() > TrackLength)
      m_player->setCenterOfMassTransform(At({PlayerLane, 1, 0}));
    m_player->setLinearVelocity(btVector3(0, 0, m_speed));
    m_player->activate(true);
    m_sensor->setWorldTransform(m_player->getWorldTransform());
    for (Moving& m : m_moving) m.start = m.body->getWorldTransform();
    m_world.stepSimulation(PhysicsStep, 0, PhysicsStep);
    StepResult result = Scan();
    ++m_step;
    const btVector3& at = m_player->getWorldTransform().getOrigin();
    result.runner = {at.x(), at.y(), at.z()};
    return result;
  }

 private:
  // The runner and its sensor are one body: they never pair, not even in the broad phase (which
  // pairs an object as it joins, so the filter goes by the ids they carry from the start).
  struct SameBodyFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
          (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
        return false;
      }
      const int x = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
      const int y = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
      return std::min(x, y) != RunnerId || std::max(x, y) != SensorId;
    }
  };
  struct Anchored {
    btConeTwistConstraint* constraint;
    btTransform movingFrame;
    btRigidBody* spine;
    btTransform spineFrame;
  };
  // A dynamic body and the trigger that follows it, for the sweep.
  struct Moving {
    btRigidBody* body;
    float thinnest;
    btCollisionObject* trigger;  // null for the limbs
    float triggerThinnest;
    btTransform start;
  };
  struct Hit {
    std::uint64_t key;
    bool touching;
    bool trigger;
    int low;  // the two objects' build order
    int high;
  };

  btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
  }
  void StaticObject(btCollisionShape* shape, const Vec3& at, bool trigger) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setWorldTransform(At(at));
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    object->setUserIndex(m_nextId++);
    m_world.addCollisionObject(object.get(), trigger ? StaticTrigger : StaticSolid,
                               trigger ? MaskStaticTrigger : MaskStaticSolid);
    m_objects.push_back(std::move(object));
  }
  btRigidBody& Body(btCollisionShape* shape, const Vec3& at, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
      // The engine gives a body the inertia of its shapes' bounding box; the same here, so that
      // both sides simulate the same limbs and the paths can be compared step by step.
      btCompoundShape box(false, 1);
      box.addChildShape(btTransform::getIdentity(), shape);
      box.calculateLocalInertia(1, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : 1, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setCenterOfMassTransform(At(at));
    body->setDamping(0, 0.05f / 1.05f);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      m_moving.push_back({body.get(), Thinnest(*shape), nullptr, 0, btTransform::getIdentity()});
    }
    body->setUserIndex(m_nextId++);
    m_world.addRigidBody(body.get(), kinematic ? KinematicSolid : DynamicSolid,
                         kinematic ? MaskKinematic : MaskDynamic);
    m_bodies.push_back(std::move(body));
    return *m_bodies.back();
  }

  void Build() {
    StaticObject(Keep(BoxShape(btVector3(20, 0.5f, TrackLength * 0.5f + 20))), {0, -0.5f, TrackLength * 0.5f},
                 false);
    btCollisionShape* pickup = Keep(BoxShape(btVector3(0.3f, 0.3f, 0.3f)));
    for (int i = 0; i < PickupCount; ++i) StaticObject(pickup, PickupPosition(i), true);
    // The runner's sensor joins before the bodies, where the engine's first step puts it (a
    // body's trigger is placed at once, its body after all colliders): the order objects join in
    // shapes the broad phase's tree and with it the order in which the solver meets contacts.
    {
      auto sensor = std::make_unique<btCollisionObject>();
      sensor->setCollisionShape(Keep(std::make_unique<btSphereShape>(0.8f)));
      sensor->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
      sensor->forceActivationState(DISABLE_DEACTIVATION);
      sensor->setWorldTransform(At({PlayerLane, 1, 0}));
      sensor->setUserIndex(SensorId);
      m_world.addCollisionObject(sensor.get(), BodyTrigger, MaskBodyTrigger);
      m_sensor = sensor.get();
      m_objects.push_back(std::move(sensor));
    }
    btCollisionShape* piece = Keep(BoxShape(btVector3(0.5f, 0.5f, 0.5f)));
    for (int w = 0; w < WallCount; ++w)
      for (int p = 0; p < 6; ++p) Body(piece, WallPiecePosition(w, p), true);
    for (int f = 0; f < FigureCount; ++f) {
      std::vector<btRigidBody*> parts;
      for (const Part& part : FigureParts) {
        // The engine meets the spines where the first step's move has put them (its bodies join
        // the simulation in that step), the limbs where they were made: so here.
        const Vec3 at = part.parent < 0 ? SpineAt(f, 0) : SpineHome(f) + part.offset;
        btRigidBody& body = Body(Keep(PartShape(part)), at, part.parent < 0);
        if (part.parent < 0) {
          m_spines.push_back(&body);
        } else {
          btRigidBody& parent = *parts[static_cast<std::size_t>(part.parent)];
          // A cone-twist joint twists about its frame's x axis; the limb's twist axis is its
          // part's up, as the game's joints have it.
          const btTransform frameA(shortestArcQuatNormalize2(TwistFrom, TwistAxis),
                                   btVector3(part.anchor.x, part.anchor.y, part.anchor.z));
          const btTransform worldFrame = body.getWorldTransform() * frameA;
          const btTransform frameB = parent.getWorldTransform().inverse() * worldFrame;
          std::unique_ptr<btConeTwistConstraint> joint;
          if (part.parent == 0) {
            // Held to a point that follows the kinematic spine: a joint to a kinematic body would
            // not carry the limb along.
            joint = std::make_unique<btConeTwistConstraint>(body, btTypedConstraint::getFixedBody(), frameA,
                                                            worldFrame);
            m_anchored.push_back({joint.get(), frameA, &parent, frameB});
          } else {
            joint = std::make_unique<btConeTwistConstraint>(body, parent, frameA, frameB);
          }
          joint->setLimit(60 * engine::math::Deg2Rad, 60 * engine::math::Deg2Rad, 30 * engine::math::Deg2Rad);
          m_world.addConstraint(joint.get(), true);
          body.setIgnoreCollisionCheck(&parent, true);
          parent.setIgnoreCollisionCheck(&body, true);
          m_constraints.push_back(std::move(joint));
        }
        parts.push_back(&body);
      }
    }
    m_player = &Body(Keep(std::make_unique<btCapsuleShape>(0.4f, 0.8f)), {PlayerLane, 1, 0}, false);
    m_player->setAngularFactor(0);
    m_player->setFlags(m_player->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    m_player->setGravity(btVector3(0, 0, 0));
    m_sensor->setIgnoreCollisionCheck(m_player, true);
    m_player->setIgnoreCollisionCheck(m_sensor, true);
    m_moving.back().trigger = m_sensor;
    m_moving.back().triggerThinnest = Thinnest(*m_sensor->getCollisionShape());
  }

  static bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
  }
  void AddHit(const btCollisionObject* a, const btCollisionObject* b, bool touching) {
    auto x = reinterpret_cast<std::uintptr_t>(a);
    auto y = reinterpret_cast<std::uintptr_t>(b);
    if (x > y) std::swap(x, y);
    // Objects live in one heap region: the low 32 bits of each tell them apart.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint64_t>(y & 0xffffffffu);
    const int idA = a->getUserIndex();
    const int idB = b->getUserIndex();
    m_hits.push_back({key, touching, IsTrigger(a) || IsTrigger(b), std::min(idA, idB), std::max(idA, idB)});
  }

  // Finds every trigger `object` passed between the step's two poses.
  void Sweep(const btCollisionObject* object, const btTransform& from, const btTransform& to, int group,
             int mask, const btCollisionObject* sameBody) {
    struct Callback final : btCollisionWorld::ConvexResultCallback {
      DirectSide* side = nullptr;
      const btCollisionObject* self = nullptr;
      const btCollisionObject* sameBody = nullptr;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0) return false;
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != self && other != sameBody;
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        if (IsTrigger(self) || IsTrigger(result.m_hitCollisionObject))
          side->AddHit(self, result.m_hitCollisionObject, true);
        return m_closestHitFraction;
      }
    } callback;
    callback.side = this;
    callback.self = object;
    callback.sameBody = sameBody;
    callback.m_collisionFilterGroup = group;
    callback.m_collisionFilterMask = mask;
    m_world.convexSweepTest(static_cast<const btConvexShape*>(object->getCollisionShape()), from, to,
                            callback);
  }

  StepResult Scan() {
    m_hits.clear();
    const int count = m_dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m) {
      const btPersistentManifold* manifold = m_dispatcher.getManifoldByIndexInternal(m);
      const int points = manifold->getNumContacts();
      if (points == 0) continue;
      bool touching = false;
      for (int p = 0; p < points && !touching; ++p)
        touching = manifold->getContactPoint(p).getDistance() <= 0;
      AddHit(manifold->getBody0(), manifold->getBody1(), touching);
    }
    for (const Moving& m : m_moving) {
      const btTransform& end = m.body->getWorldTransform();
      const btScalar moved = (end.getOrigin() - m.start.getOrigin()).length();
      if (!(moved > 0)) continue;
      if (moved >= m.thinnest)
        Sweep(m.body, m.start, end, DynamicSolid, StaticTrigger | BodyTrigger, m.trigger);
      if (m.trigger != nullptr && moved >= m.triggerThinnest)
        Sweep(m.trigger, m.start, end, BodyTrigger, MaskBodyTrigger, m.body);
    }
    std::sort(m_hits.begin(), m_hits.end(), [](const Hit& x, const Hit& y) {
      return x.key < y.key || (x.key == y.key && x.touching && !y.touching);
    });
    StepResult result;
    m_next.clear();
    for (std::size_t i = 0; i < m_hits.size(); ++i) {
      const Hit& hit = m_hits[i];
      if (i > 0 && m_hits[i - 1].key == hit.key) continue;
      const bool was = std::binary_search(m_touching.begin(), m_touching.end(), hit.key);
      if (!hit.touching && !was) continue;
      m_next.push_back(hit.key);
      if (was) continue;
      ++(hit.trigger ? result.triggers : result.collisions);
      if (m_record != nullptr) m_record->push_back({hit.low, hit.high, hit.trigger});
    }
    m_touching.swap(m_next);
    return result;
  }

  float m_speed;
  btDefaultCollisionConfiguration m_configuration;
  btCollisionDispatcher m_dispatcher{&m_configuration};
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  btDiscreteDynamicsWorld m_world{&m_dispatcher, &m_broadphase, &m_solver, &m_configuration};
  std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
  std::vector<std::unique_ptr<btCollisionObject>> m_objects;
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> m_constraints;
  std::vector<Anchored> m_anchored;
  std::vector<Moving> m_moving;
  std::vector<btRigidBody*> m_spines;
  btRigidBody* m_player = nullptr;
  btCollisionObject* m_sensor = nullptr;
  std::vector<Hit> m_hits;
  std::vector<std::uint64_t> m_touching;
  std::vector<std::uint64_t> m_next;
  std::vector<BegunPair>* m_record = nullptr;
  SameBodyFilter m_filter;
  int m_nextId = 0;
  int m_step = 0;
};

std::unique_ptr<Side> MakeSide(const std::string& name, float speed) {
  if (name == "engine") return std::make_unique<EngineSide>(speed);
  if (name == "direct") return std::make_unique<DirectSide>(speed);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Side by side: the same contacts and the same path, step by step.

constexpr int CheckSteps = 1000;
// Both sides run the same simulation in the same order, so their poses agree to the bit; the
// tolerance only keeps a harmless rounding in the engine's transforms from failing the check.
constexpr float PathTolerance = 0.01f;

// The pairs only one side began, by build order (t: trigger, c: collision).
std::string OneSidedPairs(const std::vector<BegunPair> (&pairs)[2]) {
  std::string text;
  for (int s = 0; s < 2; ++s) {
    text += s == 0 ? " engine only" : "; direct only";
    int shown = 0;
    for (const BegunPair& p : pairs[s]) {
      if (std::binary_search(pairs[1 - s].begin(), pairs[1 - s].end(), p)) continue;
      if (++shown > 8) {
        text += " ...";
        break;
      }
      text += " " + std::to_string(p.low) + "-" + std::to_string(p.high) + (p.trigger ? "t" : "c");
    }
  }
  return text;
}

bool CheckSpeed(float speed) {
  EngineSide engineSide(speed);
  DirectSide directSide(speed);
  long triggers[2] = {0, 0};
  long collisions[2] = {0, 0};
  int firstCountMismatch = -1;
  float runnerApart = 0;
  int runnerStep = 0;
  float bodyApart = 0;
  int bodyStep = 0;
  std::size_t body = 0;
  std::vector<BegunPair> pairs[2];
  std::vector<Vec3> positions[2];
  engineSide.RecordPairs(&pairs[0]);
  directSide.RecordPairs(&pairs[1]);
  std::string firstPairMismatch;
  for (int step = 0; step < WarmSteps + CheckSteps; ++step) {
    pairs[0].clear();
    pairs[1].clear();
    const StepResult e = engineSide.Step();
    const StepResult d = directSide.Step();
    for (auto& p : pairs) std::sort(p.begin(), p.end());
    if (firstPairMismatch.empty() && pairs[0] != pairs[1])
      firstPairMismatch = " first pairs apart at step " + std::to_string(step) + ":" + OneSidedPairs(pairs);
    triggers[0] += e.triggers, triggers[1] += d.triggers;
    collisions[0] += e.collisions, collisions[1] += d.collisions;
    if (firstCountMismatch < 0 && (e.triggers != d.triggers || e.collisions != d.collisions))
      firstCountMismatch = step;
    if (const float apart = (e.runner - d.runner).Length(); apart > runnerApart)
      runnerApart = apart, runnerStep = step;
    engineSide.Positions(positions[0]);
    directSide.Positions(positions[1]);
    // The sensor (last) is left out: the engine's object is where the runner is now, the
    // simulation's copy where the runner began the step.
    for (std::size_t i = 0; i + 1 < positions[0].size(); ++i) {
      if (const float apart = (positions[0][i] - positions[1][i]).Length(); apart > bodyApart)
        bodyApart = apart, bodyStep = step, body = i;
    }
  }
  const bool countsMatch = firstCountMismatch < 0 && firstPairMismatch.empty();
  const bool pathsMatch = runnerApart <= PathTolerance && bodyApart <= PathTolerance;
  std::printf(
      "check: speed=%g triggers=%ld/%ld collisions=%ld/%ld (engine/direct over %d steps)%s; paths %s (runner "
      "furthest apart %.4f at step %d, any body %.4f, object %zu at step %d)\n",
      static_cast<double>(speed), triggers[0], triggers[1], collisions[0], collisions[1],
      WarmSteps + CheckSteps,
      countsMatch ? "" : (" differ from step " + std::to_string(firstCountMismatch)).c_str(),
      pathsMatch ? "agree" : "DIFFER", static_cast<double>(runnerApart), runnerStep,
      static_cast<double>(bodyApart), body, bodyStep);
  if (!firstPairMismatch.empty()) std::printf("check:%s\n", firstPairMismatch.c_str());
  return countsMatch && pathsMatch;
}

bool CheckAll() {
  bool ok = true;
  for (float speed : Speeds) ok = CheckSpeed(speed) && ok;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Google Benchmark: wall time per step

struct Timing {
  double nanosecondsPerStep = 0;
  double allocationsPerStep = 0;
};
Timing g_timings[2][std::size(Speeds)];

void StepBenchmark(benchmark::State& state, const char* sideName, int side, std::size_t speedIndex) {
  const std::unique_ptr<Side> s = MakeSide(sideName, Speeds[speedIndex]);
  for (int i = 0; i < WarmSteps; ++i) s->Step();
  long contacts = 0;
  testsupport::AllocationScope allocations;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const StepResult r = s->Step();
    contacts += r.triggers + r.collisions;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto steps = static_cast<double>(state.iterations());
  Timing& t = g_timings[side][speedIndex];
  t.nanosecondsPerStep =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / steps;
  t.allocationsPerStep = static_cast<double>(allocations.Count()) / steps;
  state.counters["allocs_per_step"] = t.allocationsPerStep;
  state.counters["contacts_per_step"] = static_cast<double>(contacts) / steps;
}

void RegisterBenchmarks() {
  for (std::size_t i = 0; i < std::size(Speeds); ++i) {
    const std::string speed = std::to_string(static_cast<int>(Speeds[i]));
    benchmark::RegisterBenchmark(("EngineStep/speed:" + speed).c_str(), [i](benchmark::State& state) {
      StepBenchmark(state, "engine", 0, i);
    })->MinTime(1.0);
    benchmark::RegisterBenchmark(("DirectStep/speed:" + speed).c_str(), [i](benchmark::State& state) {
      StepBenchmark(state, "direct", 1, i);
    })->MinTime(1.0);
  }
}

// One side for bench/compare: warm, then exactly the asked number of steps.
int RunRequest(const benchcompare::Request& request) {
  const float speed = request.caseName.empty() ? Speeds[0] : std::strtof(request.caseName.c_str(), nullptr);
  const std::unique_ptr<Side> side = MakeSide(request.side, speed);
  if (side == nullptr) {
    std::fprintf(stderr, "PhysicsBench: no side \"%s\" (engine or direct)\n", request.side.c_str());
    return 2;
  }
  for (int i = 0; i < WarmSteps; ++i) side->Step();
  long triggers = 0;
  long collisions = 0;
  Vec3 runner;
  benchcompare::Measure measure;
  for (int i = 0; i < request.steps; ++i) {
    const StepResult r = side->Step();
    triggers += r.triggers;
    collisions += r.collisions;
    runner = r.runner;
  }
  char extra[160];
  std::snprintf(extra, sizeof extra, " triggers=%ld collisions=%ld runner=%.3f,%.3f,%.3f", triggers,
                collisions, static_cast<double>(runner.x), static_cast<double>(runner.y),
                static_cast<double>(runner.z));
  benchcompare::Report(request, measure, extra);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--check") return CheckAll() ? 0 : 1;
  if (const auto request = benchcompare::ParseRequest(argc, argv)) return RunRequest(*request);
  RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (std::size_t i = 0; i < std::size(Speeds); ++i) {
    const Timing& e = g_timings[0][i];
    const Timing& d = g_timings[1][i];
    if (e.nanosecondsPerStep <= 0 || d.nanosecondsPerStep <= 0) continue;
    std::printf(
        "physics step at %g u/s: engine %.1f us, direct %.1f us, wall ratio %.2f (noisy: bench/compare "
        "physics "
        "counts instructions); allocations per step engine %.2f, direct %.2f\n",
        static_cast<double>(Speeds[i]), e.nanosecondsPerStep / 1000.0, d.nanosecondsPerStep / 1000.0,
        e.nanosecondsPerStep / d.nanosecondsPerStep, e.allocationsPerStep, d.allocationsPerStep);
  }
  return CheckAll() ? 0 : 1;
}

#pragma once

// The physics of one World: the rigid bodies, colliders and joints of its live scenes, stepped
// in the world's fixed steps (World.h phase 2, after the components' FixedTick).
//
// One step: the changes asked for since the last step are applied (bodies, colliders and joints
// that joined, left or changed shape or flags; kinematic bodies and static colliders moved to
// where their Transforms are now); the simulation advances by the fixed step; dynamic bodies
// write their poses back to their Transforms; then the contacts that began in this step are
// dispatched (Contact.h). The simulation is never changed in the middle of its step: what a
// contact handler changes applies before the next one. A contact whose collider, object or body
// was destroyed, deactivated or disabled meanwhile (in the step, or by an earlier handler of the
// same dispatch) is dropped.
//
// Which pairs report what:
// - trigger contact: at least one collider is a trigger and at least one side has a body
//   (kinematic or dynamic); static triggers meet bodies' colliders, never static colliders;
// - collision contact: two solid colliders of which at least one belongs to a dynamic body;
// - colliders of the same body never meet.
// A dynamic body's motion within a step is swept: a trigger pair it passed through between two
// steps (a fast runner and a thin gate) begins then, though no step saw the two overlap. Being
// placed by code (a Transform or SetPosition) is a jump, not a pass, and is not swept.
//
// Ownership: the World owns its physics world (World::AdoptSystem); it is made on demand by the
// first body, collider or joint that joins, and goes after every scene object of the world.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;

// Layer masks: bit n stands for layer n (SceneObject::Layer()).
inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

struct RaycastHit {
  Handle<Collider> collider;  // what the ray hit first
  Vec3 point{};               // world point of the hit
  Vec3 normal{};              // world surface normal there
  float distance = 0.0f;      // world units from the ray's origin
};

// Counters for tests and benchmarks.
struct PhysicsStats {
  std::uint64_t steps = 0;               // steps taken since the physics world was made
  std::uint32_t bodies = 0;              // bodies in the simulation now
  std::uint32_t colliders = 0;           // colliders in the simulation now
  std::uint32_t joints = 0;              // joints holding now
  std::uint32_t touchingPairs = 0;       // collider pairs touching or overlapping after the last step
  std::uint32_t triggerContacts = 0;     // trigger contacts begun in the last step
  std::uint32_t collisionContacts = 0;   // collision contacts begun in the last step
  std::uint64_t dispatchedContacts = 0;  // contacts dispatched since the physics world was made
};

class PhysicsWorld final : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world of `world`, made (and adopted by the world) the first time it is asked for.
  static PhysicsWorld& Of(World& world);
  // The physics world of `world` if it has one, else null.
  static PhysicsWorld* Find(const World& world);
  // The physics world of World::Current(), made on demand; null when no world exists.
  static PhysicsWorld* Current();

  World& GetWorld() const { return m_world; }

  // Gravity, world units per second² (default (0, -9.81, 0)). Wakes every body.
  Vec3 Gravity() const;
  void SetGravity(const Vec3& gravity);

  // The first collider that the ray from `origin` along `direction` (normalised here; a zero
  // direction hits nothing) meets within `maxDistance` world units, on a layer in `layerMask`.
  // Triggers are skipped unless `hitTriggers`. Colliders that joined since the last step are not
  // seen yet.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = AllLayers, bool hitTriggers = false) const;
  // Appends every collider whose shape overlaps the sphere (world centre, radius in world
  // units) on a layer in `layerMask`, triggers included; returns how many were appended.
  std::size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                            std::uint32_t layerMask = AllLayers) const;

  // One step of `seconds` (the world calls it in phase 2): apply changes, simulate, write poses
  // back, dispatch contacts. Not from inside a contact handler (ignored and logged).
  void FixedStep(float seconds) override;
  // Only what FixedStep does before dispatching: for measuring the simulation itself.
  void Simulate(float seconds);
  // Dispatches the contacts of the last Simulate.
  void DispatchContacts();

  const PhysicsStats& Stats() const { return m_stats; }

  struct Impl;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class CharacterJoint;

  // Called by the components: join, leave, and changes applied before the next step.
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void BodyChanged(Rigidbody& body);
  void QueueForces(Rigidbody& body);  // the body has forces for the next step
  static bool BodyInWorld(const Rigidbody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void AddJoint(CharacterJoint& joint);
  void RemoveJoint(CharacterJoint& joint);
  void JointChanged(CharacterJoint& joint);

  World& m_world;
  PhysicsStats m_stats;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine

#pragma once

// Private to engine/physics: the physics world's records of bodies, colliders and joints, over
// the simulation library. Only the module's .cpp files include this header.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics {

// Collision categories: which objects the broad phase lets meet (see PhysicsWorld.h for the
// pairs that report what).
enum Category : int {
  StaticSolid = 1 << 0,
  StaticTrigger = 1 << 1,
  KinematicSolid = 1 << 2,
  DynamicSolid = 1 << 3,
  BodyTrigger = 1 << 4,  // a trigger collider that belongs to a body
};
int MaskOf(int category);

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// A fingerprint of the poses along an object's parent chain up to (not including) `stop`: it
// changes when any transform on the way changes or the chain itself does (re-parenting).
std::uint64_t ChainSignature(const SceneObject& object, const SceneObject* stop);

}  // namespace engine::physics

namespace engine {

struct Collider::Native {
  Collider* component = nullptr;
  std::uint32_t serial = 0;  // never reused, so a re-joined collider is a new partner
  std::unique_ptr<btCollisionShape> shape;
  // Its own collision object when static or a trigger; null while it is a child of its body's
  // shape.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  Rigidbody::Native* body = nullptr;                   // the body it belongs to, null when static
  int childIndex = -1;                                 // in the body's compound shape
  btTransform localPose = btTransform::getIdentity();  // relative to the body's object
  Vec3 scale{1, 1, 1};                                 // the object's lossy scale the shape was built with
  std::uint64_t signature = 0;                         // ChainSignature when last placed
  float thinnest = 0.0f;                               // the shape's smallest extent, world units
  bool queued = false;                                 // waiting in the pending list
};

struct Rigidbody::Native {
  Rigidbody* component = nullptr;
  btCompoundShape compound{false, 0};
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool hasChildColliders = false;               // a solid collider sits on an object below the body's own
  int depth = 0;                                // of its object in the tree: poses are written parents first
  std::vector<Collider::Native*> solids;        // compound child i is solids[i]
  std::vector<Collider::Native*> triggers;      // own objects that follow the body
  std::vector<CharacterJoint::Native*> joints;  // joints holding this body (either end)
  std::uint64_t signature = 0;                  // ChainSignature after the last placement or write-back
  Vec3 scale{1, 1, 1};                          // its object's lossy scale at the last rebuild
  btTransform stepStart = btTransform::getIdentity();  // its pose when the last step began
  bool queued = false;                                 // needs a rebuild before the next step
  bool forcesQueued = false;                           // in the list of bodies with forces for the next step
};

struct CharacterJoint::Native {
  CharacterJoint* component = nullptr;
  std::unique_ptr<btConeTwistConstraint> constraint;
  Rigidbody::Native* bodyA = nullptr;
  Rigidbody::Native* bodyB = nullptr;  // null: held to the world
  // Set when one end is kinematic: the moving end is held to a fixed point placed at
  // anchorBody's pose × anchorFrame before each step; movingFrame is the joint in the moving body.
  Rigidbody::Native* anchorBody = nullptr;
  btTransform movingFrame = btTransform::getIdentity();
  btTransform anchorFrame = btTransform::getIdentity();
  bool queued = false;
};

}  // namespace engine

namespace engine::physics {

// Hands the body's drag, gravity use and rotation freeze to the simulation.
void ApplyMotionSettings(Rigidbody::Native& native, const btVector3& gravity);
// Hands the body's mass (and the inertia of its shape) to the simulation; none when kinematic.
void ApplyMass(Rigidbody::Native& native);

}  // namespace engine::physics

#pragma once

// Private to engine/physics: the physics world's machinery, shared by PhysicsWorld.cpp (the step,
// the contacts, the queries) and PhysicsWorldRecords.cpp (bodies, colliders and joints joining,
// changing and leaving).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsNative.h"
#include "engine/scene/SceneObject.h"

namespace engine::physics {

inline constexpr int UserIndexCollider = 1;
inline constexpr int UserIndexBody = 2;
// Shapes thinner than this would turn the simulation's implicit margins inside out.
inline constexpr float MinExtent = 0.0005f;

// An object's world pose (position and rotation).
btTransform WorldPose(const SceneObject& object);
// The collider's shape placed in the world: its object's pose moved by the scaled centre.
btTransform ColliderWorldPose(const Collider& collider);
// The number of ancestors of an object.
int DepthOf(const SceneObject& object);

}  // namespace engine::physics

namespace engine {

struct PhysicsWorld::Impl {
  // The broad phase lets two objects meet when their categories allow it and they do not belong
  // to the same body.
  struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
          (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
        return false;
      }
      const Rigidbody::Native* ownerA = OwnerOf(static_cast<const btCollisionObject*>(a->m_clientObject));
      const Rigidbody::Native* ownerB = OwnerOf(static_cast<const btCollisionObject*>(b->m_clientObject));
      return ownerA == nullptr || ownerA != ownerB;
    }
  };

  // A collider pair seen in the contact scan of one step.
  struct PairHit {
    std::uint64_t key = 0;
    Collider::Native* a = nullptr;  // the lower serial
    Collider::Native* b = nullptr;
    bool touching = false;  // some point at distance <= 0
    btVector3 point{0, 0, 0};
    btVector3 normalTowardA{0, 0, 0};
  };
  // A contact that began in the last step, waiting for the dispatch.
  struct Pending {
    Handle<Collider> a;
    Handle<Collider> b;
    bool isTrigger = false;
    Vec3 point{};
    Vec3 normalTowardA{};
    Vec3 velocityAMinusB{};
  };

  explicit Impl(PhysicsWorld& owner) : self(owner) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Pair sets and buffers are sized once, so a warm step does not allocate.
    hits.reserve(1024);
    touchingKeys.reserve(1024);
    nextTouchingKeys.reserve(1024);
    pending.reserve(256);
  }
  ~Impl();

  static const Rigidbody::Native* OwnerOf(const btCollisionObject* object) {
    if (object->getUserIndex() == physics::UserIndexBody)
      return static_cast<const Rigidbody::Native*>(object->getUserPointer());
    if (object->getUserIndex() == physics::UserIndexCollider) {
      return static_cast<const Collider::Native*>(object->getUserPointer())->body;
    }
    return nullptr;
  }
  // The collider a contact point or ray hit on `object` belongs to (`childIndex` for a body).
  static Collider::Native* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == physics::UserIndexCollider)
      return static_cast<Collider::Native*>(object->getUserPointer());
    if (object->getUserIndex() != physics::UserIndexBody) return nullptr;
    auto* body = static_cast<Rigidbody::Native*>(object->getUserPointer());
    if (body->solids.empty()) return nullptr;
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= body->solids.size())
      return body->solids.front();
    return body->solids[static_cast<std::size_t>(childIndex)];
  }
  static Rigidbody::Native* FindBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
      for (const auto& c : o->Components()) {
        if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body != nullptr && body->m_native != nullptr) {
          return body->m_native;
        }
      }
    }
    return nullptr;
  }

  void QueueCollider(Collider::Native& c) {
    if (c.queued) return;
    c.queued = true;
    pendingColliders.push_back(&c);
  }
  void QueueBody(Rigidbody::Native& b) {
    if (b.queued) return;
    b.queued = true;
    pendingBodies.push_back(&b);
  }

  void TakeBodyOut(Rigidbody::Native& b) {
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
    orderDirty = true;
  }
  void TakeColliderOut(Collider::Native& c);
  void PlaceCollider(Collider::Native& c);
  void RebuildBody(Rigidbody::Native& b);
  void Unjoin(CharacterJoint::Native& j);
  void TryJoin(CharacterJoint::Native& j);
  void ApplyChanges(float seconds);
  void FollowTransforms();
  void WriteBack();
  void ScanContacts();
  // Adds to `hits` the trigger pairs that a fast dynamic body's colliders passed through between
  // the two poses the step saw (stepStart and now), which the overlap test alone would miss.
  void SweepFastBodies();
  void AddHit(Collider::Native* a, Collider::Native* b, bool touching, const btVector3& point,
              btVector3 normalTowardA);

  PhysicsWorld& self;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
  btEmptyShape emptyShape;  // a body without solid colliders

  std::vector<std::unique_ptr<Collider::Native>> colliders;
  std::vector<std::unique_ptr<Rigidbody::Native>> bodies;
  std::vector<std::unique_ptr<CharacterJoint::Native>> joints;
  std::vector<Collider::Native*> pendingColliders;
  std::vector<Rigidbody::Native*> pendingBodies;
  std::vector<Rigidbody::Native*> forceBodies;
  std::vector<Rigidbody::Native*> dynamicOrder;  // dynamic bodies in the world, parents first
  bool orderDirty = true;
  std::uint32_t nextSerial = 1;

  std::vector<PairHit> hits;
  std::vector<std::uint64_t> touchingKeys;  // sorted: pairs touching after the last step
  std::vector<std::uint64_t> nextTouchingKeys;
  std::vector<Pending> pending;
  bool dispatching = false;
};

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace physics {

int MaskOf(int category) {
  switch (category) {
    case StaticSolid:
      return DynamicSolid | BodyTrigger;
    case StaticTrigger:
      return KinematicSolid | DynamicSolid | BodyTrigger;
    case KinematicSolid:
      return DynamicSolid | StaticTrigger | BodyTrigger;
    case DynamicSolid:
      return StaticSolid | KinematicSolid | DynamicSolid | StaticTrigger | BodyTrigger;
    case BodyTrigger:
      return StaticSolid | StaticTrigger | KinematicSolid | DynamicSolid | BodyTrigger;
    default:
      return 0;
  }
}

void ApplyMotionSettings(Rigidbody::Native& native, const btVector3& gravity) {
  const Rigidbody& component = *native.component;
  btRigidBody& body = *native.body;
  // Drag is per second: the speed left after one second is 1 / (1 + drag).
  body.setDamping(component.Drag() / (1.0f + component.Drag()),
                  component.AngularDrag() / (1.0f + component.AngularDrag()));
  body.setAngularFactor(component.FreezeRotation() ? 0.0f : 1.0f);
  body.setFlags(component.UseGravity() ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                       : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  body.setGravity(component.UseGravity() ? gravity : btVector3(0, 0, 0));
  body.activate(true);
}

void ApplyMass(Rigidbody::Native& native) {
  btRigidBody& body = *native.body;
  if (native.component->IsKinematic()) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    const btScalar mass = native.component->Mass();
    btVector3 inertia(0, 0, 0);
    if (native.solids.empty()) {
      const btScalar sphere = btScalar(0.4) * mass * btScalar(0.25);  // a sphere of radius 0.5
      inertia.setValue(sphere, sphere, sphere);
    } else {
      native.compound.calculateLocalInertia(mass, inertia);
    }
    body.setMassProps(mass, inertia);
  }
  body.updateInertiaTensor();
}

std::uint64_t ChainSignature(const SceneObject& object, const SceneObject* stop) {
  constexpr std::uint64_t Prime = 1099511628211ull;
  std::uint64_t h = 1469598103934665603ull;
  for (const SceneObject* o = &object; o != nullptr && o != stop; o = o->Parent()) {
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o))) * Prime;
    h = (h ^ o->GetTransform().Version()) * Prime;
  }
  return h;
}

}  // namespace physics

namespace {

using namespace physics;

constexpr int UserIndexCollider = 1;
constexpr int UserIndexBody = 2;
// Shapes thinner than this would turn the simulation's implicit margins inside out.
constexpr float MinExtent = 0.0005f;

btTransform WorldPose(const SceneObject& object) {
  const Transform& t = object.GetTransform();
  return btTransform(ToBt(t.Rotation().Normalized()), ToBt(t.Position()));
}

Vec3 AbsScale(const Vec3& s) {
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The collider's shape placed in the world: its object's pose moved by the scaled centre.
btTransform ColliderWorldPose(const Collider& collider) {
  const Transform& t = collider.Owner().GetTransform();
  const Quat rotation = t.Rotation().Normalized();
  const Vec3 offset = rotation * Vec3::Scale(collider.Center(), t.LossyScale());
  return btTransform(ToBt(rotation), ToBt(t.Position() + offset));
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider) {
  const Vec3 scale = AbsScale(collider.Owner().GetTransform().LossyScale());
  switch (collider.GetShape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      const Vec3 half = Vec3::Scale(AbsScale(box.Size()), scale) * 0.5f;
      const btVector3 extents(std::max(half.x, MinExtent), std::max(half.y, MinExtent),
                              std::max(half.z, MinExtent));
      auto shape = std::make_unique<btBoxShape>(extents);
      // The margin sits inside the box; a thin box needs a thinner one.
      shape->setMargin(
          std::min(btScalar(0.04), extents.minAxis() == 0 ? extents.x() : extents[extents.minAxis()]) *
          btScalar(0.5));
      return shape;
    }
    case Collider::Shape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      const float radius = sphere.Radius() * std::max({scale.x, scale.y, scale.z});
      return std::make_unique<btSphereShape>(std::max(radius, MinExtent));
    }
    case Collider::Shape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      const int axis = capsule.Direction();
      const float along = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
      const float across = axis == 0 ? std::max(scale.y, scale.z)
                                     : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
      const float radius = std::max(capsule.Radius() * across, MinExtent);
      // The simulation's capsule height is the distance between the centres of its caps.
      const float height = std::max(capsule.Height() * along - 2.0f * radius, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, height);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, height);
      return std::make_unique<btCapsuleShape>(radius, height);
    }
  }
  return std::make_unique<btSphereShape>(MinExtent);
}

int DepthOf(const SceneObject& object) {
  int depth = 0;
  for (const SceneObject* o = object.Parent(); o != nullptr; o = o->Parent()) ++depth;
  return depth;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The simulation and the records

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
    if (object->getUserIndex() == UserIndexBody)
      return static_cast<const Rigidbody::Native*>(object->getUserPointer());
    if (object->getUserIndex() == UserIndexCollider) {
      return static_cast<const Collider::Native*>(object->getUserPointer())->body;
    }
    return nullptr;
  }
  // The collider a contact point or ray hit on `object` belongs to (`childIndex` for a body).
  static Collider::Native* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == UserIndexCollider)
      return static_cast<Collider::Native*>(object->getUserPointer());
    if (object->getUserIndex() != UserIndexBody) return nullptr;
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

PhysicsWorld::Impl::~Impl() {
  // The simulation still refers to what is in it; take everything out before it goes.
  for (auto& j : joints) {
    if (j->constraint != nullptr) world.removeConstraint(j->constraint.get());
  }
  for (auto& c : colliders) {
    if (c->inWorld) world.removeCollisionObject(c->object.get());
  }
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
  }
}

void PhysicsWorld::Impl::TakeColliderOut(Collider::Native& c) {
  if (c.inWorld) {
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
  if (c.body == nullptr) return;
  Rigidbody::Native& b = *c.body;
  if (const auto it = std::find(b.solids.begin(), b.solids.end(), &c); it != b.solids.end()) {
    // The body leaves the simulation until its rebuild, which drops every contact the old shape
    // had; the compound must not keep the shape, which may be freed before then.
    TakeBodyOut(b);
    b.compound.removeChildShape(c.shape.get());
    b.solids.erase(it);
    QueueBody(b);
  }
  std::erase(b.triggers, &c);
  c.body = nullptr;
  c.childIndex = -1;
}

void PhysicsWorld::Impl::PlaceCollider(Collider::Native& c) {
  c.queued = false;
  TakeColliderOut(c);
  Collider& component = *c.component;
  const SceneObject& owner = component.Owner();
  c.shape = BuildShape(component);
  c.scale = owner.GetTransform().LossyScale();
  Rigidbody::Native* body = FindBody(owner);
  c.body = body;
  if (body != nullptr && !component.IsTrigger()) {
    body->solids.push_back(&c);
    TakeBodyOut(*body);
    QueueBody(*body);
    c.signature = ChainSignature(owner, &body->component->Owner());
    return;
  }
  if (c.object == nullptr) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(UserIndexCollider);
    c.object->setUserPointer(&c);
  }
  btCollisionObject& object = *c.object;
  object.setCollisionShape(c.shape.get());
  int flags = object.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (component.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  int category = 0;
  const btTransform pose = ColliderWorldPose(component);
  if (body != nullptr) {
    // A trigger that belongs to a body is an object of its own that follows the body.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    object.forceActivationState(DISABLE_DEACTIVATION);
    category = BodyTrigger;
    c.localPose = WorldPose(body->component->Owner()).inverse() * pose;
    body->triggers.push_back(&c);
    c.signature = ChainSignature(owner, &body->component->Owner());
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    category = component.IsTrigger() ? StaticTrigger : StaticSolid;
    c.signature = ChainSignature(owner, nullptr);
  }
  object.setCollisionFlags(flags);
  object.setWorldTransform(body != nullptr ? body->body->getWorldTransform() * c.localPose : pose);
  object.setInterpolationWorldTransform(object.getWorldTransform());
  world.addCollisionObject(&object, category, MaskOf(category));
  c.inWorld = true;
}

void PhysicsWorld::Impl::RebuildBody(Rigidbody::Native& b) {
  b.queued = false;
  // Its joints join again after the rebuild, from the poses of now (a body may have turned
  // kinematic or dynamic).
  while (!b.joints.empty()) Unjoin(*b.joints.back());
  TakeBodyOut(b);
  while (b.compound.getNumChildShapes() > 0)
    b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  const Rigidbody& component = *b.component;
  const SceneObject& owner = component.Owner();
  const btTransform pose = WorldPose(owner);
  const btTransform inverse = pose.inverse();
  b.hasChildColliders = false;
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    Collider::Native& s = *b.solids[i];
    s.childIndex = static_cast<int>(i);
    s.localPose = inverse * ColliderWorldPose(*s.component);
    b.compound.addChildShape(s.localPose, s.shape.get());
    if (&s.component->Owner() != &owner) b.hasChildColliders = true;
  }
  for (Collider::Native* t : b.triggers) t->localPose = inverse * ColliderWorldPose(*t->component);

  btRigidBody& body = *b.body;
  body.setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(&emptyShape) : &b.compound);
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (component.IsKinematic()) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  ApplyMass(b);
  body.setCenterOfMassTransform(pose);
  const int category = b.solids.empty() ? 0 : (component.IsKinematic() ? KinematicSolid : DynamicSolid);
  world.addRigidBody(&body, category, MaskOf(category));
  ApplyMotionSettings(b, world.getGravity());
  b.inWorld = true;
  b.signature = ChainSignature(owner, nullptr);
  b.scale = owner.GetTransform().LossyScale();
  b.depth = DepthOf(owner);
  orderDirty = true;
  for (Collider::Native* t : b.triggers) {
    if (t->object != nullptr) t->object->setWorldTransform(pose * t->localPose);
  }
}

void PhysicsWorld::Impl::Unjoin(CharacterJoint::Native& j) {
  if (j.constraint == nullptr) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.bodyA != nullptr && j.bodyB != nullptr) {
    j.bodyA->body->setIgnoreCollisionCheck(j.bodyB->body.get(), false);
    j.bodyB->body->setIgnoreCollisionCheck(j.bodyA->body.get(), false);
  }
  for (Rigidbody::Native* b : {j.bodyA, j.bodyB}) {
    if (b == nullptr) continue;
    std::erase(b->joints, &j);
    b->body->activate(true);
  }
  j.bodyA = nullptr;
  j.bodyB = nullptr;
  j.anchorBody = nullptr;
}

void PhysicsWorld::Impl::TryJoin(CharacterJoint::Native& j) {
  const CharacterJoint& joint = *j.component;
  Rigidbody* limb = joint.Owner().GetComponent<Rigidbody>();
  if (limb == nullptr || limb->m_native == nullptr || !limb->m_native->inWorld) return;
  // A reference that was set and whose body is gone holds nothing; an empty one holds to the world.
  const bool connects = !(joint.m_connectedBody == Handle<Rigidbody>());
  Rigidbody* other = joint.m_connectedBody.Get();
  if (connects &&
      (other == nullptr || other == limb || other->m_native == nullptr || !other->m_native->inWorld)) {
    return;
  }
  Rigidbody::Native& a = *limb->m_native;
  const Vec3 anchor = Vec3::Scale(joint.Anchor(), joint.Owner().GetTransform().LossyScale());
  Vec3 axis = joint.Axis().Normalized();
  if (axis == Vec3::Zero()) axis = Vec3::Up();
  // The joint's own x axis is its twist axis.
  btVector3 twistFrom(1, 0, 0);
  btVector3 twistTo = ToBt(axis);
  const btQuaternion turn = shortestArcQuatNormalize2(twistFrom, twistTo);
  const btTransform frameA(turn, ToBt(anchor));
  const btTransform worldFrame = a.body->getWorldTransform() * frameA;
  Rigidbody::Native* b = other != nullptr ? other->m_native : nullptr;
  const btTransform frameB = b != nullptr ? b->body->getWorldTransform().inverse() * worldFrame : worldFrame;
  const bool aMoves = !limb->IsKinematic();
  const bool bMoves = b != nullptr && !other->IsKinematic();
  // The solver mishandles a constraint on a kinematic body; such a joint holds the moving body
  // to a fixed point instead, which follows the kinematic body before every step.
  j.anchorBody = nullptr;
  if (aMoves && bMoves) {
    j.constraint = std::make_unique<btConeTwistConstraint>(*a.body, *b->body, frameA, frameB);
  } else if (!aMoves && bMoves) {
    j.constraint = std::make_unique<btConeTwistConstraint>(*b->body, btTypedConstraint::getFixedBody(),
                                                           frameB, worldFrame);
    j.anchorBody = &a;
    j.movingFrame = frameB;
    j.anchorFrame = frameA;
  } else {
    j.constraint = std::make_unique<btConeTwistConstraint>(*a.body, btTypedConstraint::getFixedBody(), frameA,
                                                           worldFrame);
    j.anchorBody = b;
    j.movingFrame = frameA;
    j.anchorFrame = frameB;
  }
  if (b != nullptr) {
    j.bodyB = b;
    b->joints.push_back(&j);
    // Joined bodies pass through each other (addConstraint does this only for the constraint's
    // own two bodies).
    a.body->setIgnoreCollisionCheck(b->body.get(), true);
    b->body->setIgnoreCollisionCheck(a.body.get(), true);
  }
  j.constraint->setLimit(joint.SwingLimit1() * math::Deg2Rad, joint.SwingLimit2() * math::Deg2Rad,
                         joint.TwistLimit() * math::Deg2Rad);
  world.addConstraint(j.constraint.get(), true);
  j.bodyA = &a;
  a.joints.push_back(&j);
}

void PhysicsWorld::Impl::FollowTransforms() {
  // A body whose scale changed has every shape on it rebuilt.
  for (auto& owned : bodies) {
    Rigidbody::Native& b = *owned;
    if (!b.inWorld || ChainSignature(b.component->Owner(), nullptr) == b.signature) continue;
    const Vec3 scale = b.component->Owner().GetTransform().LossyScale();
    if (scale == b.scale) continue;
    b.scale = scale;
    for (Collider::Native* c : b.solids) QueueCollider(*c);
    for (Collider::Native* c : b.triggers) QueueCollider(*c);
  }
  // Colliders of their own: static ones follow their objects, a body's triggers its body.
  for (auto& owned : colliders) {
    Collider::Native& c = *owned;
    if (c.queued) continue;
    const SceneObject& owner = c.component->Owner();
    const SceneObject* stop = c.body != nullptr ? &c.body->component->Owner() : nullptr;
    const std::uint64_t signature = ChainSignature(owner, stop);
    if (signature != c.signature) {
      // Moved, or moved elsewhere in the tree: it may belong to another body now, or be scaled.
      if (FindBody(owner) != c.body || owner.GetTransform().LossyScale() != c.scale) {
        QueueCollider(c);
        continue;
      }
      c.signature = signature;
      if (c.body != nullptr) {
        const btTransform bodyPose = c.body->inWorld ? c.body->body->getWorldTransform() : WorldPose(*stop);
        c.localPose = WorldPose(*stop).inverse() * ColliderWorldPose(*c.component);
        if (!c.inWorld) {
          // A solid part of the body's shape moved on the body: the shape is rebuilt.
          QueueBody(*c.body);
        } else {
          c.object->setWorldTransform(bodyPose * c.localPose);
        }
      } else if (c.object != nullptr) {
        c.object->setWorldTransform(ColliderWorldPose(*c.component));
      }
    }
  }
}

void PhysicsWorld::Impl::ApplyChanges(float seconds) {
  FollowTransforms();
  // Colliders first: placing one queues the bodies whose shapes change.
  for (std::size_t i = 0; i < pendingColliders.size(); ++i) PlaceCollider(*pendingColliders[i]);
  pendingColliders.clear();
  for (std::size_t i = 0; i < pendingBodies.size(); ++i) RebuildBody(*pendingBodies[i]);
  pendingBodies.clear();
  for (auto& j : joints) {
    if (j->constraint == nullptr && j->component->IsActiveAndEnabled()) TryJoin(*j);
  }

  for (auto& owned : bodies) {
    Rigidbody::Native& b = *owned;
    if (!b.inWorld) continue;
    const SceneObject& owner = b.component->Owner();
    const std::uint64_t signature = ChainSignature(owner, nullptr);
    if (signature != b.signature) {
      b.signature = signature;
      if (const int depth = DepthOf(owner); depth != b.depth) {
        b.depth = depth;  // moved elsewhere in the tree: poses are written parents first
        orderDirty = true;
      }
      const btTransform pose = WorldPose(owner);
      if (b.component->IsKinematic()) {
        // The previous pose stays as the interpolation pose, so the step gives the kinematic
        // body the velocity of this move and it pushes what it meets.
        b.body->setWorldTransform(pose);
      } else {
        b.body->setCenterOfMassTransform(pose);
        b.body->activate(true);
      }
    }
    if (!b.triggers.empty()) {
      const btTransform& pose = b.body->getWorldTransform();
      for (Collider::Native* t : b.triggers) {
        if (t->object != nullptr) t->object->setWorldTransform(pose * t->localPose);
      }
    }
  }

  for (auto& j : joints) {
    if (j->constraint != nullptr && j->anchorBody != nullptr) {
      j->constraint->setFrames(j->movingFrame, j->anchorBody->body->getWorldTransform() * j->anchorFrame);
    }
  }

  for (Rigidbody::Native* b : forceBodies) {
    b->forcesQueued = false;
    Rigidbody& component = *b->component;
    if (b->inWorld && !component.IsKinematic()) {
      btRigidBody& body = *b->body;
      body.applyCentralForce(ToBt(component.m_pendingForce));
      body.applyTorque(ToBt(component.m_pendingTorque));
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(component.m_pendingAcceleration * seconds));
      body.setAngularVelocity(body.getAngularVelocity() +
                              ToBt(component.m_pendingAngularAcceleration * seconds));
      body.activate(true);
    }
    component.m_pendingForce = component.m_pendingTorque = Vec3{};
    component.m_pendingAcceleration = component.m_pendingAngularAcceleration = Vec3{};
  }
  forceBodies.clear();

  if (orderDirty) {
    dynamicOrder.clear();
    for (auto& b : bodies) {
      if (b->inWorld && !b->component->IsKinematic()) dynamicOrder.push_back(b.get());
    }
    std::stable_sort(
        dynamicOrder.begin(), dynamicOrder.end(),
        [](const Rigidbody::Native* x, const Rigidbody::Native* y) { return x->depth < y->depth; });
    orderDirty = false;
  }
}

void PhysicsWorld::Impl::WriteBack() {
  // Parents first, so a child body's world pose is written after its parent moved.
  for (Rigidbody::Native* b : dynamicOrder) {
    if (!b->body->isActive()) continue;
    Transform& t = b->component->Owner().GetTransform();
    const btTransform& pose = b->body->getWorldTransform();
    t.SetPosition(FromBt(pose.getOrigin()));
    t.SetRotation(FromBt(pose.getRotation()));
    b->signature = ChainSignature(b->component->Owner(), nullptr);
  }
}

void PhysicsWorld::Impl::ScanContacts() {
  hits.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* objectA = manifold->getBody0();
    const btCollisionObject* objectB = manifold->getBody1();
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      Collider::Native* a = ColliderOf(objectA, point.m_index0);
      Collider::Native* b = ColliderOf(objectB, point.m_index1);
      if (a == nullptr || b == nullptr || a == b) continue;
      btVector3 normal = point.m_normalWorldOnB;  // from B toward A
      if (a->serial > b->serial) {
        std::swap(a, b);
        normal = -normal;
      }
      const std::uint64_t key = (static_cast<std::uint64_t>(a->serial) << 32) | b->serial;
      const bool touching = point.getDistance() <= 0;
      if (!hits.empty() && hits.back().key == key) {
        if (touching && !hits.back().touching) {
          hits.back().touching = true;
          hits.back().point = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
          hits.back().normalTowardA = normal;
        }
        continue;
      }
      hits.push_back({key, a, b, touching,
                      (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5), normal});
    }
  }
  std::sort(hits.begin(), hits.end(), [](const PairHit& x, const PairHit& y) {
    return x.key < y.key || (x.key == y.key && x.touching && !y.touching);
  });

  // A pair begins when a point reaches distance <= 0; it lasts while the manifold keeps any
  // point (the simulation drops points that drift apart), so a resting contact that hovers at
  // the surface is not reported again and again.
  pending.clear();
  nextTouchingKeys.clear();
  std::uint32_t triggers = 0;
  std::uint32_t collisions = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const PairHit& hit = hits[i];
    if (i > 0 && hits[i - 1].key == hit.key) continue;
    const bool wasTouching = std::binary_search(touchingKeys.begin(), touchingKeys.end(), hit.key);
    if (!hit.touching && !wasTouching) continue;
    nextTouchingKeys.push_back(hit.key);
    if (wasTouching) continue;
    Pending contact;
    contact.a = Handle<Collider>(hit.a->component);
    contact.b = Handle<Collider>(hit.b->component);
    contact.isTrigger = hit.a->component->IsTrigger() || hit.b->component->IsTrigger();
    if (!contact.isTrigger) {
      contact.point = FromBt(hit.point);
      contact.normalTowardA = FromBt(hit.normalTowardA);
      const auto velocityOf = [](const Collider::Native& c) {
        return c.body != nullptr && c.body->inWorld ? FromBt(c.body->body->getLinearVelocity()) : Vec3{};
      };
      contact.velocityAMinusB = velocityOf(*hit.a) - velocityOf(*hit.b);
      ++collisions;
    } else {
      ++triggers;
    }
    pending.push_back(contact);
  }
  touchingKeys.swap(nextTouchingKeys);
  self.m_stats.touchingPairs = static_cast<std::uint32_t>(touchingKeys.size());
  self.m_stats.triggerContacts = triggers;
  self.m_stats.collisionContacts = collisions;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : m_world(world), m_impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive this world (none should) must not reach into it.
  for (auto& c : m_impl->colliders) {
    c->component->m_native = nullptr;
    c->component->m_world = nullptr;
  }
  for (auto& b : m_impl->bodies) {
    b->component->m_native = nullptr;
    b->component->m_world = nullptr;
  }
  for (auto& j : m_impl->joints) {
    j->component->m_native = nullptr;
    j->component->m_world = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* existing = Find(world)) return *existing;
  return static_cast<PhysicsWorld&>(world.AdoptSystem(std::make_unique<PhysicsWorld>(world)));
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
  return world.FindOwnedSystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Current() {
  World* world = World::Current();
  return world != nullptr ? &Of(*world) : nullptr;
}

Vec3 PhysicsWorld::Gravity() const {
  return FromBt(m_impl->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  // The simulation hands the new gravity only to awake bodies.
  for (auto& b : m_impl->bodies) {
    if (b->inWorld && !b->component->IsKinematic()) b->body->activate(true);
  }
  m_impl->world.setGravity(ToBt(gravity));
}

namespace {

bool OnLayer(const Collider& collider, std::uint32_t layerMask) {
  const int layer = collider.Owner().Layer();
  return layer >= 0 && layer < 32 && (layerMask & (1u << static_cast<unsigned>(layer))) != 0;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool hitTriggers) const {
  const Vec3 unit = direction.Normalized();
  if (unit == Vec3::Zero() || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
  struct Callback final : btCollisionWorld::RayResultCallback {
    std::uint32_t mask = AllLayers;
    bool triggers = false;
    Collider::Native* collider = nullptr;
    btVector3 normal{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return triggers || (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
      const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
      Collider::Native* c = Impl::ColliderOf(result.m_collisionObject, child);
      if (c == nullptr || !OnLayer(*c->component, mask)) return m_closestHitFraction;
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = result.m_collisionObject;
      collider = c;
      normal = normalInWorldSpace
                   ? result.m_hitNormalLocal
                   : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      return result.m_hitFraction;
    }
  };
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + unit * maxDistance);
  Callback callback;
  callback.mask = layerMask;
  callback.triggers = hitTriggers;
  m_impl->world.rayTest(from, to, callback);
  if (callback.collider == nullptr) return false;
  hit.collider = Handle<Collider>(callback.collider->component);
  hit.distance = callback.m_closestHitFraction * maxDistance;
  hit.point = origin + unit * hit.distance;
  hit.normal = FromBt(callback.normal.fuzzyZero() ? callback.normal : callback.normal.normalized());
  return true;
}

std::size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                        std::uint32_t layerMask) const {
  if (!(radius >= 0.0f) || !std::isfinite(radius)) return 0;
  btSphereShape sphere(std::max(radius, MinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::uint32_t mask = AllLayers;
    std::vector<Collider*>* out = nullptr;
    std::size_t first = 0;
    bool needsCollision(btBroadphaseProxy* /*proxy*/) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int /*partA*/,
                             int indexA, const btCollisionObjectWrapper* b, int /*partB*/,
                             int indexB) override {
      if (point.getDistance() > 0) return 0;
      const bool probeIsA = a->getCollisionObject() == probe;
      Collider::Native* c = Impl::ColliderOf(probeIsA ? b->getCollisionObject() : a->getCollisionObject(),
                                             probeIsA ? indexB : indexA);
      if (c == nullptr || !OnLayer(*c->component, mask)) return 0;
      if (std::find(out->begin() + static_cast<std::ptrdiff_t>(first), out->end(), c->component) ==
          out->end()) {
        out->push_back(c->component);
      }
      return 0;
    }
  };
  Callback callback;
  callback.probe = &probe;
  callback.mask = layerMask;
  callback.out = &out;
  callback.first = out.size();
  m_impl->world.contactTest(&probe, callback);
  return out.size() - callback.first;
}

void PhysicsWorld::FixedStep(float seconds) {
  if (m_impl->dispatching) {
    Log::Error("physics: a step was asked for from inside a contact handler; it is skipped");
    return;
  }
  Simulate(seconds);
  DispatchContacts();
}

void PhysicsWorld::Simulate(float seconds) {
  if (m_impl->dispatching) {
    Log::Error("physics: a step was asked for from inside a contact handler; it is skipped");
    return;
  }
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
  Impl& impl = *m_impl;
  impl.ApplyChanges(seconds);
  // One step of exactly `seconds`: the world's fixed step is the only clock.
  impl.world.stepSimulation(seconds, 0, seconds);
  impl.WriteBack();
  impl.ScanContacts();
  ++m_stats.steps;
  m_stats.bodies = 0;
  for (const auto& b : impl.bodies) m_stats.bodies += b->inWorld ? 1u : 0u;
  m_stats.colliders = 0;
  for (const auto& c : impl.colliders) {
    m_stats.colliders +=
        (c->inWorld || (c->body != nullptr && c->body->inWorld && c->childIndex >= 0)) ? 1u : 0u;
  }
  m_stats.joints = 0;
  for (const auto& j : impl.joints) m_stats.joints += j->constraint != nullptr ? 1u : 0u;
}

namespace {

// Still a partner of a contact: there, in the simulation and not on its way out.
bool Live(const Handle<Collider>& handle) {
  const Collider* c = handle.Get();
  return c != nullptr && !c->IsDestroying() && !c->Owner().IsDestroying() && c->IsActiveAndEnabled();
}

}  // namespace

void PhysicsWorld::DispatchContacts() {
  Impl& impl = *m_impl;
  if (impl.dispatching) return;
  impl.dispatching = true;
  // Every component of the object gets the contact; the handles are checked before each call,
  // since any handler may destroy, disable or move either side.
  const auto deliver = [](const Handle<SceneObject>& target, const Contact& contact,
                          const Handle<Collider>& self, const Handle<Collider>& other) {
    for (std::size_t i = 0;; ++i) {
      if (!Live(self) || !Live(other)) return false;
      const SceneObject* object = target.Get();
      if (object == nullptr || object->IsDestroying() || i >= object->Components().size()) return true;
      Component* component = object->Components()[i].get();
      if (component->IsDestroying()) continue;
      if (contact.isTrigger) {
        component->OnTriggerContact(contact);
      } else {
        component->OnCollisionContact(contact);
      }
    }
  };
  const auto side = [&deliver](const Impl::Pending& p, const Handle<Collider>& self,
                               const Handle<Collider>& other, const Vec3& normal,
                               const Vec3& relativeVelocity) {
    if (!Live(self) || !Live(other)) return;
    Collider& mine = *self.Get();
    Collider& theirs = *other.Get();
    Contact contact;
    contact.collider = self;
    contact.otherCollider = other;
    contact.otherObject = Handle<SceneObject>(&theirs.Owner());
    const Rigidbody* otherBody = theirs.m_native != nullptr && theirs.m_native->body != nullptr
                                     ? theirs.m_native->body->component
                                     : nullptr;
    contact.otherBody = Handle<Rigidbody>(otherBody);
    contact.otherBodyObject =
        Handle<SceneObject>(otherBody != nullptr ? &otherBody->Owner() : &theirs.Owner());
    contact.isTrigger = p.isTrigger;
    contact.point = p.point;
    contact.normal = normal;
    contact.relativeVelocity = relativeVelocity;
    const Rigidbody* myBody =
        mine.m_native != nullptr && mine.m_native->body != nullptr ? mine.m_native->body->component : nullptr;
    const Handle<SceneObject> ownObject(&mine.Owner());
    const Handle<SceneObject> bodyObject(myBody != nullptr ? &myBody->Owner() : nullptr);
    if (!deliver(ownObject, contact, self, other)) return;
    if (myBody != nullptr && !(bodyObject == ownObject)) deliver(bodyObject, contact, self, other);
  };
  for (std::size_t i = 0; i < impl.pending.size(); ++i) {
    const Impl::Pending p = impl.pending[i];
    side(p, p.a, p.b, p.normalTowardA, p.velocityAMinusB);
    side(p, p.b, p.a, -p.normalTowardA, -p.velocityAMinusB);
    ++m_stats.dispatchedContacts;
  }
  impl.pending.clear();
  impl.dispatching = false;
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.m_native != nullptr) return;
  Impl& impl = *m_impl;
  auto native = std::make_unique<Rigidbody::Native>();
  native->component = &body;
  btRigidBody::btRigidBodyConstructionInfo info(body.Mass(), nullptr, &impl.emptyShape);
  native->body = std::make_unique<btRigidBody>(info);
  native->body->setUserIndex(UserIndexBody);
  native->body->setUserPointer(native.get());
  native->body->setLinearVelocity(ToBt(body.m_velocity));
  native->body->setAngularVelocity(ToBt(body.m_angularVelocity));
  body.m_native = native.get();
  body.m_world = this;
  impl.QueueBody(*native);
  impl.bodies.push_back(std::move(native));
  // Colliders at and below the body may have belonged to a body higher up, or been static.
  std::vector<Collider*> below;
  body.Owner().GetComponentsInChildren(below);
  for (Collider* c : below) {
    if (c->m_native != nullptr) impl.QueueCollider(*c->m_native);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  Rigidbody::Native* native = body.m_native;
  if (native == nullptr) return;
  Impl& impl = *m_impl;
  if (native->inWorld && !body.IsKinematic()) {
    body.m_velocity = FromBt(native->body->getLinearVelocity());
    body.m_angularVelocity = FromBt(native->body->getAngularVelocity());
  }
  // Joints first: the simulation must not hold a constraint on a body it no longer has.
  while (!native->joints.empty()) impl.Unjoin(*native->joints.back());
  impl.TakeBodyOut(*native);
  while (native->compound.getNumChildShapes() > 0) {
    native->compound.removeChildShapeByIndex(native->compound.getNumChildShapes() - 1);
  }
  // Its colliders find their place again: a body higher up, or static.
  for (auto* list : {&native->solids, &native->triggers}) {
    for (Collider::Native* c : *list) {
      if (c->inWorld) {
        impl.world.removeCollisionObject(c->object.get());
        c->inWorld = false;
      }
      c->body = nullptr;
      c->childIndex = -1;
      impl.QueueCollider(*c);
    }
  }
  std::erase(impl.pendingBodies, native);
  std::erase(impl.forceBodies, native);
  std::erase(impl.dynamicOrder, native);
  body.m_native = nullptr;
  body.m_world = nullptr;
  std::erase_if(impl.bodies, [native](const auto& b) { return b.get() == native; });
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
  if (body.m_native != nullptr) m_impl->QueueBody(*body.m_native);
}

void PhysicsWorld::QueueForces(Rigidbody& body) {
  Rigidbody::Native* native = body.m_native;
  if (native == nullptr || native->forcesQueued) return;
  native->forcesQueued = true;
  m_impl->forceBodies.push_back(native);
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.m_native != nullptr) return;
  Impl& impl = *m_impl;
  auto native = std::make_unique<Collider::Native>();
  native->component = &collider;
  native->serial = impl.nextSerial++;
  if (impl.nextSerial == 0) impl.nextSerial = 1;
  collider.m_native = native.get();
  collider.m_world = this;
  impl.QueueCollider(*native);
  impl.colliders.push_back(std::move(native));
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  Collider::Native* native = collider.m_native;
  if (native == nullptr) return;
  Impl& impl = *m_impl;
  impl.TakeColliderOut(*native);
  std::erase(impl.pendingColliders, native);
  collider.m_native = nullptr;
  collider.m_world = nullptr;
  std::erase_if(impl.colliders, [native](const auto& c) { return c.get() == native; });
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (collider.m_native != nullptr) m_impl->QueueCollider(*collider.m_native);
}

void PhysicsWorld::AddJoint(CharacterJoint& joint) {
  if (joint.m_native != nullptr) return;
  auto native = std::make_unique<CharacterJoint::Native>();
  native->component = &joint;
  joint.m_native = native.get();
  joint.m_world = this;
  m_impl->joints.push_back(std::move(native));
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
  CharacterJoint::Native* native = joint.m_native;
  if (native == nullptr) return;
  m_impl->Unjoin(*native);
  joint.m_native = nullptr;
  joint.m_world = nullptr;
  std::erase_if(m_impl->joints, [native](const auto& j) { return j.get() == native; });
}

void PhysicsWorld::JointChanged(CharacterJoint& joint) {
  // Unjoined now, joined again with the new frames and limits before the next step.
  if (joint.m_native != nullptr) m_impl->Unjoin(*joint.m_native);
}

bool PhysicsWorld::BodyInWorld(const Rigidbody& body) {
  return body.m_native != nullptr && body.m_native->inWorld;
}

}  // namespace engine

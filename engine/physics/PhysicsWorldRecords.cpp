// The physics world's records: bodies, colliders and joints joining the simulation, changing
// and leaving it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

using namespace physics;

Vec3 AbsScale(const Vec3& s) {
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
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
      shape->setMargin(std::min(btScalar(0.04), extents[extents.minAxis()]) * btScalar(0.5));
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

}  // namespace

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
  {
    btVector3 low;
    btVector3 high;
    c.shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 extent = high - low;
    c.thinnest = extent[extent.minAxis()];
  }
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
  // A body that has not joined yet has no pose of its own: its trigger goes in where its object is.
  object.setWorldTransform(body != nullptr && body->inWorld ? body->body->getWorldTransform() * c.localPose
                                                            : pose);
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

  // One collider centred on the body's own object needs no compound around it: the plain shape
  // collides the same, and the simulation does not build (and allocate) a compound algorithm
  // for every pair it begins. The compound still gives the body its inertia, as before.
  btCollisionShape* shape = &b.compound;
  if (b.solids.empty()) {
    shape = &emptyShape;
  } else if (b.solids.size() == 1 && &b.solids[0]->component->Owner() == &owner &&
             b.solids[0]->component->Center() == Vec3{}) {
    b.solids[0]->localPose = btTransform::getIdentity();
    shape = b.solids[0]->shape.get();
  }
  btRigidBody& body = *b.body;
  body.setCollisionShape(shape);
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
  // Forces added while the body was out of the world act in its first step.
  const Vec3 none{};
  if (!(body.m_pendingForce == none && body.m_pendingAcceleration == none && body.m_pendingTorque == none &&
        body.m_pendingAngularAcceleration == none)) {
    QueueForces(body);
  }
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

}  // namespace engine

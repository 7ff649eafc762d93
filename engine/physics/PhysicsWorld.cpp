/*
 * Runs the physics step and reports the contacts that begin in it. Simulate brings scene changes
 * into the simulation, steps it, writes the moved dynamic bodies back to their Transforms and then
 * collects contacts; DispatchContacts hands those to the components. The order matters:
 * ApplyChanges records the start poses that the sweep needs, and WriteBack refreshes the chain
 * signatures so that the next step does not take the simulation's own motion for a move made by
 * code. Ray and sphere queries read the simulation as it stands, without applying waiting changes
 * first.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsHeap.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/HookCall.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace physics {

// Masks must agree in both directions, since a pair forms only when each side's mask contains the
// other's category: DynamicSolid lists StaticTrigger and StaticTrigger lists DynamicSolid, while
// two StaticSolid objects never pair. A value that is not a single known category gets 0 and meets
// nothing.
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

// Turns drag into the library's damping, the share of speed lost per second: drag 1 gives 0.5, and
// drag 3 gives 0.75, which leaves a quarter of the speed after one second.
void ApplyMotionSettings(Rigidbody::Native& native, const btVector3& gravity) {
  const Rigidbody& component = *native.component;
  btRigidBody& body = *native.body;
  // Drag is per second: the speed left after one second is 1 / (1 + drag).
  body.setDamping(component.Drag() / (1.0f + component.Drag()),
                  component.AngularDrag() / (1.0f + component.AngularDrag()));
  body.setAngularFactor(component.FreezeRotation() ? 0.0f : 1.0f);
  // The flag keeps the world from putting its own gravity back on this body when it is added or
  // when SetGravity runs; without it the zero set below would not last.
  body.setFlags(component.UseGravity() ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                       : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  body.setGravity(component.UseGravity() ? gravity : btVector3(0, 0, 0));
  body.activate(true);
}

// Needs an up-to-date compound, since the inertia comes from its children. With no solid collider
// it uses a sphere instead: mass 10 gives 0.4 * 10 * 0.25 = 1 on each axis, because zero inertia
// would keep the body from turning at all. A kinematic body gets mass 0, so forces do not move it.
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

// Mixes each object's address and Transform version into one running hash, from the object upward,
// so the order of the chain counts as well. When object is stop itself, nothing is mixed in and
// the result is constant: a collider on its body's own object therefore does not look moved when
// the body moves.
std::uint64_t ChainSignature(const SceneObject& object, const SceneObject* stop) {
  constexpr std::uint64_t Prime = 1099511628211ull;
  std::uint64_t h = 1469598103934665603ull;
  for (const SceneObject* o = &object; o != nullptr && o != stop; o = o->Parent()) {
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o))) * Prime;
    h = (h ^ o->GetTransform().Version()) * Prime;
  }
  return h;
}

btTransform WorldPose(const SceneObject& object) {
  const Transform& t = object.GetTransform();
  return btTransform(ToBt(t.Rotation().Normalized()), ToBt(t.Position()));
}

btTransform ColliderWorldPose(const Collider& collider) {
  const Transform& t = collider.Owner().GetTransform();
  const Quat rotation = t.Rotation().Normalized();
  // The center is scaled before it is rotated, as it is given in the object's own units: center
  // (0, 1, 0) at scale 2 lies 2 world units along the object's y axis.
  const Vec3 offset = rotation * Vec3::Scale(collider.Center(), t.LossyScale());
  return btTransform(ToBt(rotation), ToBt(t.Position() + offset));
}

int DepthOf(const SceneObject& object) {
  int depth = 0;
  for (const SceneObject* o = object.Parent(); o != nullptr; o = o->Parent()) ++depth;
  return depth;
}

}  // namespace physics

using namespace physics;

void PhysicsWorld::Impl::FollowTransforms() {
  // A body whose scale changed has every shape on it rebuilt.
  for (auto& owned : bodies) {
    Rigidbody::Native& b = *owned;
    // The body's signature is compared here but not stored, because ApplyChanges needs the same
    // difference afterwards to move the body.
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
    // Stopping below the body's object leaves the body's own motion out of the signature; only
    // movement relative to the body shows.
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
        // Both poses come from the Transforms, so the offset is consistent even if code has just
        // moved the body and the simulated pose lags behind. ApplyChanges places the trigger again
        // once the body is up to date.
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
        // Unlike the kinematic case, this moves the interpolation pose along, so a placement by
        // code acts as a teleport and adds no velocity.
        b.body->setCenterOfMassTransform(pose);
        b.body->activate(true);
      }
    }
    // Done for every body in the world that has triggers, not just moved ones, since the last step
    // may have moved the body without its separate trigger objects.
    if (!b.triggers.empty()) {
      const btTransform& pose = b.body->getWorldTransform();
      for (Collider::Native* t : b.triggers) {
        if (t->object != nullptr) t->object->setWorldTransform(pose * t->localPose);
      }
    }
  }

  for (auto& j : joints) {
    if (j->constraint != nullptr && j->anchorBody != nullptr) {
      // Runs after the body loop so that the frame uses the anchor body's pose for this step; the
      // second frame is in world space because the moving end is held to a fixed point.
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
      // Acceleration becomes a change of velocity and ignores mass: 10 units per second squared
      // over a 0.02 s step adds 0.2 units per second.
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(component.m_pendingAcceleration * seconds));
      body.setAngularVelocity(body.getAngularVelocity() +
                              ToBt(component.m_pendingAngularAcceleration * seconds));
      body.activate(true);
    }
    // Cleared for bodies that took no force as well, so that old pushes do not turn up when a body
    // later becomes dynamic or returns to the world.
    component.m_pendingForce = component.m_pendingTorque = Vec3{};
    component.m_pendingAcceleration = component.m_pendingAngularAcceleration = Vec3{};
  }
  forceBodies.clear();

  if (orderDirty) {
    // Parents first, bodies of one depth in their order of addition. Filled depth by depth
    // rather than stable-sorted: the sort takes a buffer from the heap every time a ragdoll
    // turns dynamic, and trees are only a few levels deep.
    dynamicOrder.clear();
    if (dynamicOrder.capacity() < bodies.size()) dynamicOrder.reserve(bodies.size() * 2);
    int deepest = -1;
    for (auto& b : bodies) {
      if (b->inWorld && !b->component->IsKinematic()) deepest = std::max(deepest, b->depth);
    }
    // Bodies at depths 0, 2, 0 and 1 come out as the two at 0, then 1, then 2. With no dynamic
    // body deepest stays -1 and the list stays empty.
    for (int depth = 0; depth <= deepest; ++depth) {
      for (auto& b : bodies) {
        if (b->depth == depth && b->inWorld && !b->component->IsKinematic()) dynamicOrder.push_back(b.get());
      }
    }
    orderDirty = false;
  }
  // Where the step finds each dynamic body (code's placements included): its motion from here is
  // the step's own, which the sweep after it covers.
  for (Rigidbody::Native* b : dynamicOrder) b->stepStart = b->body->getWorldTransform();
}

void PhysicsWorld::Impl::WriteBack() {
  // Parents first, so a child body's world pose is written after its parent moved.
  for (Rigidbody::Native* b : dynamicOrder) {
    if (!b->body->isActive()) continue;
    Transform& t = b->component->Owner().GetTransform();
    const btTransform& pose = b->body->getWorldTransform();
    t.SetPosition(FromBt(pose.getOrigin()));
    t.SetRotation(FromBt(pose.getRotation()));
    // Taken after both writes, so the next ApplyChanges sees no difference unless something on the
    // chain moves again.
    b->signature = ChainSignature(b->component->Owner(), nullptr);
  }
}

// Records a contact for a pair with the lower serial as a, so both orders of the same pair give
// one key. Serials 7 and 3 become a = 3 and b = 7, the key holds 3 in its high half and 7 in its
// low half, and the normal is flipped to match the swap.
void PhysicsWorld::Impl::AddHit(Collider::Native* a, Collider::Native* b, bool touching,
                                const btVector3& point, btVector3 normalTowardA) {
  if (a->serial > b->serial) {
    std::swap(a, b);
    normalTowardA = -normalTowardA;
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(a->serial) << 32) | b->serial;
  // Only the last entry is compared, which folds a run of points of one pair; repeats further back
  // are dropped after the sort in ScanContacts. A touching point replaces one that only came
  // close.
  if (!hits.empty() && hits.back().key == key) {
    if (touching && !hits.back().touching) {
      hits.back().touching = true;
      hits.back().point = point;
      hits.back().normalTowardA = normalTowardA;
    }
    return;
  }
  hits.push_back({key, a, b, touching, point, normalTowardA});
}

// Catches triggers that a fast body jumped over between two poses. It sweeps the thin colliders of
// each moved dynamic body from stepStart to the current pose and adds the pairs to hits as
// touching, so it must run before ScanContacts sorts them.
void PhysicsWorld::Impl::SweepFastBodies() {
  struct Callback final : btCollisionWorld::ConvexResultCallback {
    Impl* impl = nullptr;
    Collider::Native* self = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0) return false;
      return OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != self->body;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool /*normalInWorldSpace*/) override {
      // For a compound shape the library reports the child's index here; without shape info index
      // 0 is used.
      const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
      Collider::Native* other = ColliderOf(result.m_hitCollisionObject, child);
      if (other != nullptr && other != self &&
          (self->component->IsTrigger() || other->component->IsTrigger())) {
        impl->AddHit(self, other, true, btVector3(0, 0, 0), btVector3(0, 0, 0));
      }
      return m_closestHitFraction;  // every collider on the way counts, not only the first
    }
  };
  for (Rigidbody::Native* b : dynamicOrder) {
    if (!b->inWorld) continue;
    const btTransform& end = b->body->getWorldTransform();
    const btScalar moved = (end.getOrigin() - b->stepStart.getOrigin()).length();
    if (!(moved > 0)) continue;
    // A collider that moved less than its own thickness overlapped, at one of the two poses,
    // everything it passed; only a thinner one can have skipped over something.
    const auto sweep = [&](Collider::Native& c, int meets) {
      // After a move of 0.5, a collider 0.6 thick is skipped and one 0.2 thick is swept.
      if (moved < c.thinnest) return;
      Callback callback;
      callback.impl = this;
      callback.self = &c;
      callback.m_collisionFilterGroup = c.component->IsTrigger() ? BodyTrigger : DynamicSolid;
      callback.m_collisionFilterMask = meets;
      world.convexSweepTest(static_cast<const btConvexShape*>(c.shape.get()), b->stepStart * c.localPose,
                            end * c.localPose, callback);
    };
    // Solid pairs are the simulation's to resolve; the sweep looks for trigger contacts only.
    for (Collider::Native* c : b->solids) sweep(*c, StaticTrigger | BodyTrigger);
    for (Collider::Native* c : b->triggers) sweep(*c, MaskOf(BodyTrigger));
  }
}

// Turns the manifolds left by the step, plus the sweep's finds, into the pairs that began touching
// now. touchingKeys carries the pairs in contact from one step to the next.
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
      // m_normalWorldOnB points from B toward A.
      AddHit(a, b, point.getDistance() <= 0,
             (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5),
             point.m_normalWorldOnB);
    }
  }
  SweepFastBodies();
  // Entries of one pair end up side by side with a touching one in front, so the loop below can
  // take the first and skip the rest.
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
    // The binary search relies on touchingKeys being sorted; it is, since keys are appended in the
    // order of the sorted hits.
    const bool wasTouching = std::binary_search(touchingKeys.begin(), touchingKeys.end(), hit.key);
    // Points at distance 0.01 do not start a pair; at -0.001 it starts and is reported, and back
    // at 0.01 it goes on silently. Once the pair has no points left its key drops out, and the
    // next touch is reported as new.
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

// The library's heap is routed before the implementation makes the first of its objects.
PhysicsWorld::PhysicsWorld(World& world)
    : m_world((InstallPhysicsHeap(), world)), m_impl(std::make_unique<Impl>(*this)) {}

// Clears the back pointers of the components still registered, so that later calls from colliders
// and joints find m_world null and do nothing.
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

// Creates the physics world on first use and gives it to the scene world to own; callers that must
// not create one use Find, which can return null.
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

// Layer 3 is tested against mask value 8. A layer outside 0..31 matches no mask, which also keeps
// the shift within the 32 bits.
bool OnLayer(const Collider& collider, std::uint32_t layerMask) {
  const int layer = collider.Owner().Layer();
  return layer >= 0 && layer < 32 && (layerMask & (1u << static_cast<unsigned>(layer))) != 0;
}

}  // namespace

// Finds the nearest accepted collider along the ray. The direction may have any length but zero,
// and the distance must be positive and finite; on false, hit is left untouched.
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
      // Layers are checked per collider rather than per object, because colliders of one body can
      // sit on objects of different layers. Returning the unchanged fraction lets the ray pass
      // through.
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
  // The fraction is a share of the ray's length: 0.25 of a 20 unit ray is 5 units.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  hit.point = origin + unit * hit.distance;
  hit.normal = FromBt(callback.normal.fuzzyZero() ? callback.normal : callback.normal.normalized());
  return true;
}

// Appends to out without clearing it and returns how many were added; a negative or non-finite
// radius adds nothing, and radius 0 is raised to MinExtent. The probe is never added to the world,
// and triggers are found as well as solid colliders.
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
      // A collider can yield several points, so it is looked up first, but only among this call's
      // results; one the caller already had in out can appear again.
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

// Steps without delivering contacts. They wait in pending for DispatchContacts, and the next
// completed step replaces them, so undelivered ones are lost. Zero, negative or non-finite time
// changes nothing.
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

// Delivers the pending pairs to both sides. The dispatching flag stays set meanwhile, so a handler
// that asks for a step or another dispatch gets neither.
void PhysicsWorld::DispatchContacts() {
  Impl& impl = *m_impl;
  if (impl.dispatching) return;
  impl.dispatching = true;
  // Every component of the object gets the contact; the handles are checked before each call,
  // since any handler may destroy, disable or move either side.
  const auto deliver = [](const Handle<SceneObject>& target, const Contact& contact,
                          const Handle<Collider>& self, const Handle<Collider>& other) {
    for (std::size_t i = 0;; ++i) {
      // False tells side that a partner is gone, so the body's object is not served either;
      // reaching the end of the components returns true and lets it have its turn.
      if (!Live(self) || !Live(other)) return false;
      const SceneObject* object = target.Get();
      if (object == nullptr || object->IsDestroying() || i >= object->Components().size()) return true;
      Component* component = object->Components()[i].get();
      if (component->IsDestroying()) continue;
      if (contact.isTrigger) {
        CallHook(*component, "OnTriggerContact",
                 [component, &contact] { component->OnTriggerContact(contact); });
      } else {
        CallHook(*component, "OnCollisionContact",
                 [component, &contact] { component->OnCollisionContact(contact); });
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
    // Without the comparison, a collider on the body's own object would deliver the same contact
    // to its components twice.
    if (myBody != nullptr && !(bodyObject == ownObject)) deliver(bodyObject, contact, self, other);
  };
  for (std::size_t i = 0; i < impl.pending.size(); ++i) {
    const Impl::Pending p = impl.pending[i];
    side(p, p.a, p.b, p.normalTowardA, p.velocityAMinusB);
    // The second side sees the mirror image: if a gets relative velocity (3, 0, 0), b gets (-3, 0,
    // 0).
    side(p, p.b, p.a, -p.normalTowardA, -p.velocityAMinusB);
    ++m_stats.dispatchedContacts;
  }
  impl.pending.clear();
  impl.dispatching = false;
}

bool PhysicsWorld::BodyInWorld(const Rigidbody& body) {
  return body.m_native != nullptr && body.m_native->inWorld;
}

}  // namespace engine

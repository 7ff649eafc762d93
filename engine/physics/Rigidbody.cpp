/*
 * Keeps a body's settings and motion, and passes each change on to its Bullet body when there is
 * one. Enabling joins the physics world of the owner's World and disabling leaves it; m_world and
 * m_native are only read here, and null means the body is out. Setters store the value first and
 * then update the native body, so the fields also serve a body that has none. Continuous forces
 * add up in the pending fields and are queued with the world, while impulses and velocity changes
 * act at once.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // The lifecycle takes the body out in OnDisabled; this only guards a body freed without it.
  if (m_world != nullptr) m_world->RemoveBody(*this);
}

void Rigidbody::Reflect(FieldVisitor& v) {
  Field(v, "mass", m_mass);
  // NaN fails every comparison, so the negated test catches it along with zero and negatives;
  // infinity passes that test and needs isfinite. The field already holds the value when it is
  // rejected.
  if (!(m_mass > 0.0f) || !std::isfinite(m_mass))
    v.Reject("mass", "the mass must be a positive number of kilograms");
  Field(v, "drag", m_drag);
  if (!(m_drag >= 0.0f) || !std::isfinite(m_drag)) v.Reject("drag", "the drag must not be negative");
  Field(v, "angularDrag", m_angularDrag);
  if (!(m_angularDrag >= 0.0f) || !std::isfinite(m_angularDrag)) {
    v.Reject("angularDrag", "the angular drag must not be negative");
  }
  Field(v, "useGravity", m_useGravity);
  Field(v, "isKinematic", m_isKinematic);
  Field(v, "freezeRotation", m_freezeRotation);
}

void Rigidbody::OnEnabled() {
  // An owner without a World leaves the body out of physics, and OnDisabled then finds m_world
  // null and does nothing.
  if (World* world = Owner().GetWorld()) PhysicsWorld::Of(*world).AddBody(*this);
}

void Rigidbody::OnDisabled() {
  if (m_world != nullptr) m_world->RemoveBody(*this);
}

Vec3 Rigidbody::Velocity() const {
  // The kinematic test comes first because m_velocity may hold a value set while kinematic.
  // Otherwise the live Bullet velocity wins over the stored one.
  if (m_isKinematic) return {};
  if (m_native != nullptr) return physics::FromBt(m_native->body->getLinearVelocity());
  return m_velocity;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
  if (!Finite(velocity)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused a velocity that is not a finite number");
    return;
  }
  m_velocity = velocity;
  if (!m_isKinematic && m_native != nullptr) {
    m_native->body->setLinearVelocity(physics::ToBt(velocity));
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would have no effect until something else woke it.
    m_native->body->activate(true);
  }
}

Vec3 Rigidbody::AngularVelocity() const {
  if (m_isKinematic) return {};
  if (m_native != nullptr) return physics::FromBt(m_native->body->getAngularVelocity());
  return m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& radiansPerSecond) {
  if (!Finite(radiansPerSecond)) {
    Log::Error("Rigidbody on '" + Owner().Path() +
               "': refused an angular velocity that is not a finite number");
    return;
  }
  m_angularVelocity = radiansPerSecond;
  if (!m_isKinematic && m_native != nullptr) {
    m_native->body->setAngularVelocity(physics::ToBt(radiansPerSecond));
    m_native->body->activate(true);
  }
}

Vec3 Rigidbody::Position() const {
  return Owner().GetTransform().Position();
}

Quat Rigidbody::Rotation() const {
  return Owner().GetTransform().Rotation();
}

namespace {

// Puts the simulated body where its object is now, without the push of a kinematic move.
void Teleport(Rigidbody::Native& native) {
  if (!native.inWorld) return;
  const Transform& t = native.component->Owner().GetTransform();
  const btTransform pose(physics::ToBt(t.Rotation().Normalized()), physics::ToBt(t.Position()));
  native.body->setCenterOfMassTransform(pose);
  native.body->activate(true);
  // Records the signature that goes with the pose just applied, so it must be taken after the
  // Transform has moved.
  native.signature = physics::ChainSignature(native.component->Owner(), nullptr);
}

}  // namespace

void Rigidbody::SetPosition(const Vec3& worldPosition) {
  Owner().GetTransform().SetPosition(worldPosition);
  // The Transform has to be set first, since Teleport reads the pose back from it.
  if (m_native != nullptr) Teleport(*m_native);
}

void Rigidbody::SetRotation(const Quat& worldRotation) {
  Owner().GetTransform().SetRotation(worldRotation);
  if (m_native != nullptr) Teleport(*m_native);
}

void Rigidbody::MovePosition(const Vec3& worldPosition) {
  // The next step sees the moved transform: a kinematic body gets the velocity of the move, a
  // dynamic one is placed there.
  Owner().GetTransform().SetPosition(worldPosition);
}

void Rigidbody::SetKinematic(bool kinematic) {
  // Setting the same mode again must leave the velocity alone, because a real switch clears it in
  // both directions.
  if (kinematic == m_isKinematic) return;
  m_isKinematic = kinematic;
  // A body that stops being kinematic starts at rest.
  m_velocity = m_angularVelocity = Vec3{};
  if (m_native != nullptr) {
    m_native->body->setLinearVelocity(btVector3(0, 0, 0));
    m_native->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Comes last so that the world sees the new flag and the cleared velocities.
  if (m_world != nullptr) m_world->BodyChanged(*this);
}

void Rigidbody::SetMass(float kilograms) {
  if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused the mass " + std::to_string(kilograms) +
               " (it must be positive)");
    return;
  }
  if (kilograms == m_mass) return;
  m_mass = kilograms;
  if (m_native != nullptr) physics::ApplyMass(*m_native);
}

void Rigidbody::SetDrag(float perSecond) {
  if (!(perSecond >= 0.0f) || !std::isfinite(perSecond)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused the drag " + std::to_string(perSecond) +
               " (it must not be negative)");
    return;
  }
  m_drag = perSecond;
  // Gravity is read through m_world, which relies on m_world being set whenever m_native is.
  if (m_native != nullptr) physics::ApplyMotionSettings(*m_native, physics::ToBt(m_world->Gravity()));
}

void Rigidbody::SetAngularDrag(float perSecond) {
  if (!(perSecond >= 0.0f) || !std::isfinite(perSecond)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused the angular drag " +
               std::to_string(perSecond) + " (it must not be negative)");
    return;
  }
  m_angularDrag = perSecond;
  if (m_native != nullptr) physics::ApplyMotionSettings(*m_native, physics::ToBt(m_world->Gravity()));
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == m_useGravity) return;
  m_useGravity = useGravity;
  if (m_native != nullptr) physics::ApplyMotionSettings(*m_native, physics::ToBt(m_world->Gravity()));
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freeze == m_freezeRotation) return;
  m_freezeRotation = freeze;
  // Spin is cleared in the field and in the native body; unfreezing does not bring it back.
  if (freeze) m_angularVelocity = Vec3{};
  if (m_native != nullptr) {
    if (freeze) m_native->body->setAngularVelocity(btVector3(0, 0, 0));
    physics::ApplyMotionSettings(*m_native, physics::ToBt(m_world->Gravity()));
  }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (m_isKinematic) return;
  if (!Finite(force)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused a force that is not a finite number");
    return;
  }
  // Force and Acceleration break out to the queueing below, and the other two modes return because
  // they are already applied. An impulse of 10 on a mass of 2 adds 5 to the velocity.
  switch (mode) {
    case ForceMode::Force:
      m_pendingForce += force;
      break;
    case ForceMode::Acceleration:
      m_pendingAcceleration += force;
      break;
    case ForceMode::Impulse:
      SetVelocity(Velocity() + force / m_mass);
      return;
    case ForceMode::VelocityChange:
      SetVelocity(Velocity() + force);
      return;
  }
  // Out of a world, the sums simply stay in the pending fields.
  if (m_world != nullptr) m_world->QueueForces(*this);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (m_isKinematic || m_freezeRotation) return;
  if (!Finite(torque)) {
    Log::Error("Rigidbody on '" + Owner().Path() + "': refused a torque that is not a finite number");
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      m_pendingTorque += torque;
      break;
    case ForceMode::Acceleration:
      m_pendingAngularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      // Bullet turns the impulse into spin using the body's inertia. With no native body there is
      // no inertia to use, so the mass divides instead: 6 on a mass of 2 adds 3 radians per
      // second.
      if (m_native != nullptr) {
        m_native->body->applyTorqueImpulse(physics::ToBt(torque));
        m_native->body->activate(true);
      } else {
        m_angularVelocity += torque / m_mass;
      }
      return;
    case ForceMode::VelocityChange:
      SetAngularVelocity(AngularVelocity() + torque);
      return;
  }
  if (m_world != nullptr) m_world->QueueForces(*this);
}

bool Rigidbody::IsSleeping() const {
  // The order matters: m_native is dereferenced only once BodyInWorld has passed.
  return PhysicsWorld::BodyInWorld(*this) && !m_isKinematic && !m_native->body->isActive();
}

void Rigidbody::Sleep() {
  if (m_native == nullptr || m_isKinematic) return;
  m_native->body->setLinearVelocity(btVector3(0, 0, 0));
  m_native->body->setAngularVelocity(btVector3(0, 0, 0));
  // Forced, because Bullet's plain setActivationState ignores the request when deactivation is
  // disabled on the body.
  m_native->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (m_native == nullptr || m_isKinematic) return;
  m_native->body->forceActivationState(ACTIVE_TAG);
  // Also resets Bullet's deactivation timer, which forcing the state leaves as it was, so the body
  // does not doze off again at once.
  m_native->body->activate(true);
}

}  // namespace engine

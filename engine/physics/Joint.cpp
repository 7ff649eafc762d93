/*
 * Holds a character joint's settings and reports changes to the physics world, whose record holds
 * the actual constraint. Setters store the value and call Changed, which does nothing while
 * m_world is null; unlike the collider setters, they do so even when the value stays the same.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsNative.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

bool Angle(float degrees) {
  // Both ends are allowed, and NaN fails the comparisons, so Reflect rejects it.
  return degrees >= 0.0f && degrees <= 180.0f;
}

float ClampAngle(float degrees) {
  // std::clamp would let NaN through, so non-finite input becomes 0 first: 200 gives 180 and -10
  // gives 0, but infinity gives 0, not 180.
  return std::isfinite(degrees) ? std::clamp(degrees, 0.0f, 180.0f) : 0.0f;
}

}  // namespace

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
  if (m_world != nullptr) m_world->RemoveJoint(*this);
}

void CharacterJoint::Reflect(FieldVisitor& v) {
  Field(v, "connectedBody", m_connectedBody);
  Field(v, "anchor", m_anchor);
  Field(v, "axis", m_axis);
  Field(v, "swingLimit1", m_swingLimit1);
  if (!Angle(m_swingLimit1)) v.Reject("swingLimit1", "a limit must lie within 0..180 degrees");
  Field(v, "swingLimit2", m_swingLimit2);
  if (!Angle(m_swingLimit2)) v.Reject("swingLimit2", "a limit must lie within 0..180 degrees");
  Field(v, "twistLimit", m_twistLimit);
  if (!Angle(m_twistLimit)) v.Reject("twistLimit", "a limit must lie within 0..180 degrees");
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  m_connectedBody = Handle<Rigidbody>(body);
  Changed();
}

void CharacterJoint::SetAnchor(const Vec3& localAnchor) {
  m_anchor = localAnchor;
  Changed();
}

void CharacterJoint::SetAxis(const Vec3& localAxis) {
  m_axis = localAxis;
  Changed();
}

void CharacterJoint::SetLimits(float swing1, float swing2, float twist) {
  m_swingLimit1 = ClampAngle(swing1);
  m_swingLimit2 = ClampAngle(swing2);
  m_twistLimit = ClampAngle(twist);
  Changed();
}

bool CharacterJoint::IsJoined() const {
  // A record alone is not enough: it can exist without a constraint while the joint waits for its
  // bodies.
  return m_native != nullptr && m_native->constraint != nullptr;
}

void CharacterJoint::OnEnabled() {
  if (World* world = Owner().GetWorld()) PhysicsWorld::Of(*world).AddJoint(*this);
}

void CharacterJoint::OnDisabled() {
  if (m_world != nullptr) m_world->RemoveJoint(*this);
}

void CharacterJoint::Changed() {
  if (m_world != nullptr) m_world->JointChanged(*this);
}

}  // namespace engine

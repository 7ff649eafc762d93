/*
 * Applies edits to collider settings and keeps the physics world informed of them. Enabling hands
 * a collider to its scene world's PhysicsWorld and disabling takes it out; in between, a setter
 * that changes a value goes through ShapeChanged, which does nothing while m_world is null. The
 * size, radius, height and direction setters log and refuse bad values, while Reflect writes the
 * field first and then rejects it through the visitor.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// NaN fails the comparison and infinity fails isfinite, so both are refused along with negatives;
// 0 passes.
bool NonNegative(float value) {
  return value >= 0.0f && std::isfinite(value);
}

}  // namespace

Collider::~Collider() {
  // The lifecycle takes the collider out in OnDisabled; this only guards one freed without it.
  if (m_world != nullptr) m_world->RemoveCollider(*this);
}

void Collider::Reflect(FieldVisitor& v) {
  Field(v, "isTrigger", m_isTrigger);
  Field(v, "center", m_center);
}

void Collider::SetTrigger(bool isTrigger) {
  // An unchanged value stops here, so repeated calls ask for no rebuild.
  if (isTrigger == m_isTrigger) return;
  m_isTrigger = isTrigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& localCenter) {
  if (localCenter == m_center) return;
  m_center = localCenter;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The record's answer counts only while it is not queued: a queued collider may still point to
  // the body it had before a change, so the walk up the tree decides instead.
  if (m_native != nullptr && m_native->body != nullptr && !m_native->queued) return m_native->body->component;
  // Not placed yet (or out of the simulation): the body it would belong to.
  for (const SceneObject* o = &Owner(); o != nullptr; o = o->Parent()) {
    // A disabled or inactive Rigidbody is passed over and the walk goes on to the parents, so the
    // nearest one that qualifies wins.
    if (Rigidbody* body = o->GetComponent<Rigidbody>(); body != nullptr && body->IsActiveAndEnabled())
      return body;
  }
  return nullptr;
}

void Collider::OnEnabled() {
  // An object outside a World has nothing to join, so enabling it there does nothing.
  if (World* world = Owner().GetWorld()) PhysicsWorld::Of(*world).AddCollider(*this);
}

void Collider::OnDisabled() {
  if (m_world != nullptr) m_world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (m_world != nullptr) m_world->ColliderChanged(*this);
}

void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Field(v, "size", m_size);
  if (!NonNegative(m_size.x) || !NonNegative(m_size.y) || !NonNegative(m_size.z)) {
    v.Reject("size", "a box edge must not be negative");
  }
}

void BoxCollider::SetSize(const Vec3& size) {
  // Checked as a whole before anything is stored: (1, -1, 1) is refused and leaves the old size in
  // place.
  if (!NonNegative(size.x) || !NonNegative(size.y) || !NonNegative(size.z)) {
    Log::Error("BoxCollider on '" + Owner().Path() + "': refused a negative size");
    return;
  }
  if (size == m_size) return;
  m_size = size;
  ShapeChanged();
}

void SphereCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Field(v, "radius", m_radius);
  if (!NonNegative(m_radius)) v.Reject("radius", "the radius must not be negative");
}

void SphereCollider::SetRadius(float radius) {
  if (!NonNegative(radius)) {
    Log::Error("SphereCollider on '" + Owner().Path() + "': refused the radius " + std::to_string(radius));
    return;
  }
  if (radius == m_radius) return;
  m_radius = radius;
  ShapeChanged();
}

void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  Field(v, "radius", m_radius);
  if (!NonNegative(m_radius)) v.Reject("radius", "the radius must not be negative");
  Field(v, "height", m_height);
  if (!NonNegative(m_height)) v.Reject("height", "the height must not be negative");
  Field(v, "direction", m_direction);
  if (m_direction < 0 || m_direction > 2)
    v.Reject("direction", "the direction must be 0 (x), 1 (y) or 2 (z)");
}

void CapsuleCollider::SetRadius(float radius) {
  if (!NonNegative(radius)) {
    Log::Error("CapsuleCollider on '" + Owner().Path() + "': refused the radius " + std::to_string(radius));
    return;
  }
  if (radius == m_radius) return;
  m_radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!NonNegative(height)) {
    Log::Error("CapsuleCollider on '" + Owner().Path() + "': refused the height " + std::to_string(height));
    return;
  }
  if (height == m_height) return;
  m_height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider on '" + Owner().Path() + "': refused the direction " + std::to_string(axis) +
               " (0, 1 or 2)");
    return;
  }
  if (axis == m_direction) return;
  m_direction = axis;
  ShapeChanged();
}

}  // namespace engine

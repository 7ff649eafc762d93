/*
 * Stores each object's pose relative to its parent and works out world values by climbing the
 * owner's parent chain, caching none of them. World setters convert into the parent's space and
 * hand over to the local setters, which store the value and then stamp the transform from one
 * shared counter. Comparing stamps is how other code learns that a pose may have changed.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

const Transform* ParentOf(const Transform& t) {
  const SceneObject* parent = t.Owner().Parent();
  return parent != nullptr ? &parent->GetTransform() : nullptr;
}

// Main thread only, as the scene is.
std::uint64_t s_lastStamp = 0;
std::uint64_t s_watchedChange = 0;  // the stamp of the newest change of a watched transform

// Dividing by a zero scale has no answer; the point collapses onto that axis instead.
float SafeDivide(float value, float scale) {
  return scale == 0.0f ? 0.0f : value / scale;
}

}  // namespace

void Transform::Stamp() {
  m_version = ++s_lastStamp;
  // Watch() takes no stamp itself, so WatchedChange() moves only at the next change after it.
  if (m_watched) s_watchedChange = m_version;
}

std::uint64_t Transform::WatchedChange() {
  return s_watchedChange;
}

// Takes the largest stamp on the chain. With a parent at 7, its child at 9 and the counter at 9,
// moving the parent stamps it 10, so the child's result goes from 9 to 10.
std::uint64_t Transform::ChainVersion() const {
  std::uint64_t newest = m_version;
  for (const Transform* t = ParentOf(*this); t != nullptr; t = ParentOf(*t))
    newest = std::max(newest, t->m_version);
  return newest;
}

void Transform::SetLocalPosition(const Vec3& position) {
  m_localPosition = position;
  Stamp();
}

Vec3 Transform::LocalEulerAngles() const {
  return m_hasLocalEuler ? m_localEuler : m_localRotation.ToEuler();
}

void Transform::SetLocalEulerAngles(const Vec3& degrees) {
  // This call clears m_hasLocalEuler, so the angles must be stored after it. Angles of 370 and -90
  // are kept as 10 and 270.
  SetLocalRotation(Quat::FromEuler(degrees));
  const Vec3 wrapped{math::WrapDegrees(degrees.x), math::WrapDegrees(degrees.y),
                     math::WrapDegrees(degrees.z)};
  // Angles that are not finite set no rotation (see Quat::Normalized), so they are not kept.
  if (std::isfinite(wrapped.x) && std::isfinite(wrapped.y) && std::isfinite(wrapped.z)) {
    m_localEuler = wrapped;
    m_hasLocalEuler = true;
  }
}

void Transform::SetLocalRotation(const Quat& rotation) {
  m_localRotation = rotation.Normalized();
  m_hasLocalEuler = false;
  Stamp();
}

void Transform::CopyLocalRotation(const Transform& other) {
  // Going through SetLocalRotation would drop the Euler angles; the source rotation was already
  // normalized when it was set.
  m_localRotation = other.m_localRotation;
  m_localEuler = other.m_localEuler;
  m_hasLocalEuler = other.m_hasLocalEuler;
  Stamp();
}

void Transform::SetLocalScale(const Vec3& scale) {
  m_localScale = scale;
  Stamp();
}

Vec3 Transform::Position() const {
  const Transform* parent = ParentOf(*this);
  return parent != nullptr ? parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const Vec3& worldPosition) {
  const Transform* parent = ParentOf(*this);
  // Where the parent's own scale is zero on an axis, the inverse gives 0 there, so Position() will
  // not read back the requested value.
  SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(worldPosition) : worldPosition);
}

Quat Transform::Rotation() const {
  const Transform* parent = ParentOf(*this);
  return parent != nullptr ? parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const Quat& worldRotation) {
  const Transform* parent = ParentOf(*this);
  // Solves parent * local = world for local, the reverse of Rotation(); the order of the factors
  // matters.
  SetLocalRotation(parent != nullptr ? parent->Rotation().Inverse() * worldRotation : worldRotation);
}

Vec3 Transform::EulerAngles() const {
  return Rotation().ToEuler();
}

void Transform::SetEulerAngles(const Vec3& worldDegrees) {
  SetRotation(Quat::FromEuler(worldDegrees));
}

Vec3 Transform::LossyScale() const {
  const Transform* parent = ParentOf(*this);
  // Ignores rotation between levels: a parent of (2, 1, 1) and a child of (1, 3, 1) give (2, 3, 1)
  // however the child is turned.
  return parent != nullptr ? Vec3::Scale(parent->LossyScale(), m_localScale) : m_localScale;
}

Vec3 Transform::Forward() const {
  return Rotation() * Vec3::Forward();
}
Vec3 Transform::Right() const {
  return Rotation() * Vec3::Right();
}
Vec3 Transform::Up() const {
  return Rotation() * Vec3::Up();
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 forward = worldTarget - Position();
  // Looking at one's own position has no direction; keep the rotation.
  if (forward.SqrLength() <= math::NormalizeEpsilon * math::NormalizeEpsilon) return;
  SetRotation(Quat::LookRotation(forward, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& localPoint) const {
  // Scale, then rotate, then move. Unrotated, with scale 2 and position (1, 0, 0), the point (3,
  // 0, 0) becomes (7, 0, 0) in the parent's space.
  const Vec3 inParent = m_localRotation * Vec3::Scale(m_localScale, localPoint) + m_localPosition;
  const Transform* parent = ParentOf(*this);
  return parent != nullptr ? parent->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& worldPoint) const {
  const Transform* parent = ParentOf(*this);
  // The outermost ancestor is undone first, then this transform's steps in reverse: 7 - 1 = 6, and
  // 6 / 2 = 3.
  const Vec3 inParent = parent != nullptr ? parent->InverseTransformPoint(worldPoint) : worldPoint;
  const Vec3 unrotated = m_localRotation.Inverse() * (inParent - m_localPosition);
  return {SafeDivide(unrotated.x, m_localScale.x), SafeDivide(unrotated.y, m_localScale.y),
          SafeDivide(unrotated.z, m_localScale.z)};
}

Vec3 Transform::TransformDirection(const Vec3& localDirection) const {
  return Rotation() * localDirection;
}

}  // namespace engine

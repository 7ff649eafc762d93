#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent (or the world for a
// root). Angles are degrees; Euler angles apply yaw about y, then pitch about x, then roll
// about z (q = qy · qx · qz). World values are derived from the parent chain on each read.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : m_owner(owner) {}

  SceneObject& Owner() const { return m_owner; }

  const Vec3& LocalPosition() const { return m_localPosition; }
  void SetLocalPosition(const Vec3& position);
  // The Euler angles last given to SetLocalEulerAngles (each wrapped into [0, 360)) while the
  // rotation has not been set otherwise since; else the angles of the rotation. So angles that
  // are written out and read back (a document) stay what they were instead of drifting to
  // another set of angles for the same rotation.
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  const Quat& LocalRotation() const { return m_localRotation; }
  void SetLocalRotation(const Quat& rotation);
  // Takes `other`'s local rotation, with the Euler angles it was given (a clone).
  void CopyLocalRotation(const Transform& other);
  const Vec3& LocalScale() const { return m_localScale; }
  void SetLocalScale(const Vec3& scale);

  Vec3 Position() const;
  void SetPosition(const Vec3& worldPosition);
  Quat Rotation() const;
  void SetRotation(const Quat& worldRotation);
  Vec3 EulerAngles() const;
  void SetEulerAngles(const Vec3& worldDegrees);
  Vec3 LossyScale() const;  // the product of the scales up the chain, per axis

  Vec3 Forward() const;  // world +z of this object
  Vec3 Right() const;    // world +x
  Vec3 Up() const;       // world +y

  // Turn so that Forward() points at `worldTarget`, keeping `worldUp` as close to Up() as it can.
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3{0, 1, 0});

  Vec3 TransformPoint(const Vec3& localPoint) const;
  Vec3 InverseTransformPoint(const Vec3& worldPoint) const;
  Vec3 TransformDirection(const Vec3& localDirection) const;

  // Counts every change of this transform's local pose; a child's world pose changes when the
  // sum of its chain's versions does. Physics uses it to see moved kinematic bodies.
  std::uint64_t Version() const { return m_version; }
  // The newest change of this transform or of any above it. Every change takes its stamp from
  // one counter, so the value grows whenever the world pose may have changed, re-parenting
  // included; equal values mean the same world pose.
  std::uint64_t ChainVersion() const;

  // Marks this transform as watched: every change of a watched transform moves WatchedChange()
  // on, so a system that depends on a few transforms (the interface's layout) can tell that none
  // of them changed without visiting them.
  void Watch() { m_watched = true; }
  static std::uint64_t WatchedChange();

 private:
  friend class SceneObject;
  void Touch() { Stamp(); }  // the parent changed: the world pose did too
  void Stamp();

  SceneObject& m_owner;
  Vec3 m_localPosition{0, 0, 0};
  Quat m_localRotation = Quat::Identity();
  Vec3 m_localEuler{0, 0, 0};  // the angles the rotation was set from, when m_hasLocalEuler
  bool m_hasLocalEuler = true;
  Vec3 m_localScale{1, 1, 1};
  std::uint64_t m_version = 0;
  bool m_watched = false;
};

}  // namespace engine

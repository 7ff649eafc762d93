#pragma once

// Colliders: the shapes of physics. A collider takes part while it is active and enabled (the
// component's own enabled flag, Component::SetEnabled). It belongs to the nearest active and
// enabled Rigidbody on its object or above it; with none it is static (never moves by physics,
// but follows its Transform when code moves it).
//
// A trigger collider overlaps instead of touching: it reports trigger contacts and pushes
// nothing. A solid collider touches other solid colliders and reports collision contacts. The
// shape scales with its object's lossy scale.

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  enum class Shape : std::uint8_t { Box, Sphere, Capsule };
  Shape GetShape() const { return m_shape; }

  // Editor fields of every collider: isTrigger, center (local offset of the shape, object units).
  void Reflect(FieldVisitor& visitor) override;

  bool IsTrigger() const { return m_isTrigger; }
  void SetTrigger(bool isTrigger);
  const Vec3& Center() const { return m_center; }
  void SetCenter(const Vec3& localCenter);

  // The body this collider belongs to: the nearest active and enabled Rigidbody on its object or
  // above it; null for a static collider.
  Rigidbody* AttachedRigidbody() const;

  void OnEnabled() override;
  void OnDisabled() override;

  struct Native;  // the physics world's record of this collider (engine/physics, private)

 protected:
  explicit Collider(Shape shape) : m_shape(shape) {}
  // A shape setter asks the physics world to rebuild the shape before the next step.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  Shape m_shape;
  bool m_isTrigger = false;
  Vec3 m_center{};
  Native* m_native = nullptr;  // owned by the physics world; null while out of it
  PhysicsWorld* m_world = nullptr;
};

// An axis-aligned box in its object's space.
class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  // Adds "size" (full edge lengths, object units, each >= 0).
  void Reflect(FieldVisitor& visitor) override;
  const Vec3& Size() const { return m_size; }
  // A negative edge is refused and logged.
  void SetSize(const Vec3& size);

 private:
  Vec3 m_size{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  // Adds "radius" (object units, >= 0; scaled by the largest axis of the lossy scale).
  void Reflect(FieldVisitor& visitor) override;
  float Radius() const { return m_radius; }
  void SetRadius(float radius);  // a negative radius is refused and logged

 private:
  float m_radius = 0.5f;
};

// A capsule along one local axis: "direction" 0 = x, 1 = y (default), 2 = z. "height" is the
// full length including both caps; a height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  // Adds "radius", "height" (object units, >= 0) and "direction" (0, 1 or 2).
  void Reflect(FieldVisitor& visitor) override;
  float Radius() const { return m_radius; }
  void SetRadius(float radius);  // negative values are refused and logged
  float Height() const { return m_height; }
  void SetHeight(float height);
  int Direction() const { return m_direction; }
  void SetDirection(int axis);  // outside 0..2 is refused and logged

 private:
  float m_radius = 0.5f;
  float m_height = 2.0f;
  std::int32_t m_direction = 1;
};

}  // namespace engine

#pragma once

// A rigid body: makes its object (and the colliders on it and below it) move under the physics
// step. A dynamic body is moved by the step and writes its world pose back to its Transform after
// each step; a kinematic body follows its Transform (also when a parent moves it) and pushes
// dynamic bodies, but nothing moves it. A dynamic body whose Transform (or an ancestor's) code
// moves is placed there before the next step, keeping its velocity. A body takes part while it
// is active and enabled.
//
// Colliders on the body's object and on child objects below it (down to the next body) form the
// body's shape. The body's origin is its object's origin; its mass is spread over its solid
// colliders.

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode : std::uint8_t {
  Force,           // newtons, spread over the next step (velocity change = force / mass × step)
  Impulse,         // newton-seconds, at once (velocity change = impulse / mass)
  VelocityChange,  // world units per second, at once, whatever the mass
  Acceleration,    // world units per second², spread over the next step, whatever the mass
};

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Editor fields: mass (kg, > 0; zero or negative is a load error), drag and angularDrag (per
  // second, >= 0; negative is a load error), useGravity, isKinematic, freezeRotation.
  void Reflect(FieldVisitor& visitor) override;

  // World-space linear velocity, world units per second. Kinematic bodies report zero.
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  // World-space angular velocity, radians per second.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& radiansPerSecond);

  // The body's world position (its object's). SetPosition moves the object and the body at once
  // (a teleport: no sweep, velocity kept).
  Vec3 Position() const;
  void SetPosition(const Vec3& worldPosition);
  Quat Rotation() const;
  void SetRotation(const Quat& worldRotation);
  // Moves the body to `worldPosition` over the next step: a kinematic body gets the velocity that
  // takes it there, so it pushes what it meets; a dynamic body is placed there before the step.
  void MovePosition(const Vec3& worldPosition);

  // Kinematic: follows its Transform and is not moved by forces or contacts.
  bool IsKinematic() const { return m_isKinematic; }
  void SetKinematic(bool kinematic);

  // Mass in kilograms. A negative or zero mass is refused and logged (the old mass stays).
  float Mass() const { return m_mass; }
  void SetMass(float kilograms);
  // Linear and angular drag, per second (0: none). Negative values are refused and logged.
  float Drag() const { return m_drag; }
  void SetDrag(float perSecond);
  float AngularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float perSecond);

  bool UseGravity() const { return m_useGravity; }
  void SetUseGravity(bool useGravity);
  // With frozen rotation, contacts and torques never turn the body.
  bool FreezeRotation() const { return m_freezeRotation; }
  void SetFreezeRotation(bool freeze);

  // Adds a force (or impulse, velocity change, acceleration: see ForceMode) at the centre.
  // Kinematic bodies are left untouched.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // The same for turning: newton-metres (Force), or the angular equivalents of the other modes.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // A resting body sleeps: the step skips it until something touches it or it is woken.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnabled() override;
  void OnDisabled() override;

  struct Native;  // the physics world's record of this body (engine/physics, private)

 private:
  friend class PhysicsWorld;

  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  bool m_freezeRotation = false;

  // Kept while the body is out of the physics world (before it is enabled, while disabled), and
  // handed to it when it joins.
  Vec3 m_velocity{};
  Vec3 m_angularVelocity{};
  // Forces (Force and Acceleration modes) waiting for the next step, as newtons and m/s².
  Vec3 m_pendingForce{};
  Vec3 m_pendingAcceleration{};
  Vec3 m_pendingTorque{};
  Vec3 m_pendingAngularAcceleration{};

  Native* m_native = nullptr;  // owned by the physics world; null while out of it
  PhysicsWorld* m_world = nullptr;
};

}  // namespace engine

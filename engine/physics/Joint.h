#pragma once

// A character joint holds this object's Rigidbody (a limb) to another body (its parent limb or
// the spine) at an anchor point, with a cone for swinging and a limit for twisting: what a
// ragdoll is made of. It takes part while it is active and enabled and both bodies are in the
// physics world; it lets go when either body or the joint leaves. Collisions between the two
// joined bodies are off.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class CharacterJoint final : public Component {
 public:
  CharacterJoint();
  ~CharacterJoint() override;

  // Editor fields: connectedBody (a Rigidbody reference; none holds the limb to a fixed point in
  // the world, while one that was set and has been destroyed holds nothing), anchor (in this object's space,
  // object units), axis (the twist axis in this object's space), swingLimit1 and swingLimit2 (cone half
  // angles, degrees, 0..180), twistLimit (degrees, 0..180). Negative or larger limits are load errors.
  void Reflect(FieldVisitor& visitor) override;

  Rigidbody* ConnectedBody() const { return m_connectedBody.Get(); }
  void SetConnectedBody(Rigidbody* body);
  const Vec3& Anchor() const { return m_anchor; }
  void SetAnchor(const Vec3& localAnchor);
  const Vec3& Axis() const { return m_axis; }
  void SetAxis(const Vec3& localAxis);
  float SwingLimit1() const { return m_swingLimit1; }
  float SwingLimit2() const { return m_swingLimit2; }
  float TwistLimit() const { return m_twistLimit; }
  // Degrees; values outside 0..180 are clamped.
  void SetLimits(float swing1, float swing2, float twist);

  // Whether the joint holds its bodies in the physics world now.
  bool IsJoined() const;

  void OnEnabled() override;
  void OnDisabled() override;

  struct Native;  // the physics world's record of this joint (engine/physics, private)

 private:
  friend class PhysicsWorld;
  void Changed();  // rebuilt before the next step

  Handle<Rigidbody> m_connectedBody;
  Vec3 m_anchor{};
  Vec3 m_axis{0, 1, 0};
  float m_swingLimit1 = 45.0f;
  float m_swingLimit2 = 45.0f;
  float m_twistLimit = 30.0f;
  Native* m_native = nullptr;  // owned by the physics world
  PhysicsWorld* m_world = nullptr;
};

}  // namespace engine

#pragma once

// What a trigger or collision contact tells each side (Component::OnTriggerContact,
// OnCollisionContact). A contact is reported once, in the step in which the two colliders begin
// to overlap (trigger) or touch (collision), after the step, to every component of the
// collider's own object and, when the collider sits on a child of its body's object, also to
// every component of the body's object (with the same contact). Every reference is a handle that
// tests false once its target is destroyed.
//
// Trigger contacts are routed by `otherObject` (the other collider's own object), collision
// contacts by `otherBodyObject` (the object of the other side's body).

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct Contact {
  Handle<Collider> collider;            // this side's collider
  Handle<Collider> otherCollider;       // the other side's collider
  Handle<SceneObject> otherObject;      // the object the other collider sits on
  Handle<Rigidbody> otherBody;          // the other side's body; empty for a static collider
  Handle<SceneObject> otherBodyObject;  // the object of the other body; the collider's object when static
  bool isTrigger = false;               // a trigger contact (else a collision)
  // Collisions only (zero for triggers): a world point where they touch, the world normal
  // pointing from the other collider toward this one, and this side's velocity minus the other
  // side's after the step (world units per second).
  Vec3 point{};
  Vec3 normal{};
  Vec3 relativeVelocity{};
};

}  // namespace engine

/*
 * Registers the physics component types with ComponentRegistry under their names, once per
 * process.
 */
#include "engine/physics/PhysicsKinds.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
  static bool registered = false;
  if (registered) return;
  // The flag is set before the registrations, so a call made from inside one of them returns at
  // once.
  registered = true;
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
  ComponentRegistry::Register<CharacterJoint>("CharacterJoint");
}

}  // namespace engine

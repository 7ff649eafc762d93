#pragma once

namespace engine {

// Registers the rigid body, collider and joint kinds.
// Safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace engine

#include "engine/physics/PhysicsKinds.h"

namespace engine {

void RegisterPhysicsComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace engine

/*
 * Runs the physics, visual, render and widget registrations in that order on the first call; a
 * static flag makes later calls return at once.
 */
#include "engine/EngineKinds.h"

#include "engine/physics/PhysicsKinds.h"
#include "engine/render/RenderKinds.h"
#include "engine/ui/WidgetKinds.h"
#include "engine/visual/VisualKinds.h"

namespace engine {

void RegisterEngineComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPhysicsComponents();
  RegisterVisualComponents();
  RegisterRenderComponents();
  RegisterWidgetComponents();
}

}  // namespace engine

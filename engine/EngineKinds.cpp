#include "engine/EngineKinds.h"

#include "engine/physics/PhysicsKinds.h"
#include "engine/render/RenderKinds.h"
#include "engine/ui/UiKinds.h"
#include "engine/visual/VisualKinds.h"

namespace engine {

void RegisterEngineComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPhysicsComponents();
  RegisterVisualComponents();
  RegisterRenderComponents();
  RegisterUiComponents();
}

}  // namespace engine

#include "engine/render/RenderKinds.h"

namespace engine {

void RegisterRenderComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace engine

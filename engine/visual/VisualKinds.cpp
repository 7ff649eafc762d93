#include "engine/visual/VisualKinds.h"

namespace engine {

void RegisterVisualComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace engine

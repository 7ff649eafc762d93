/*
 * Sets a flag on the first call; later calls return early.
 */
#include "engine/ui/UiKinds.h"

namespace engine {

void RegisterUiComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace engine

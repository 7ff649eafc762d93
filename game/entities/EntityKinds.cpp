#include "game/entities/EntityKinds.h"

namespace Brindle {

void RegisterEntityComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace Brindle

#include "game/effects/EffectKinds.h"

namespace Brindle {

void RegisterEffectComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace Brindle

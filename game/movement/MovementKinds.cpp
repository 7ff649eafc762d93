/*
 * Ties the BattleCamera type to its document name once per process, behind a function-local flag.
 */
#include "game/movement/MovementKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/movement/BattleCamera.h"

namespace Brindle {

void RegisterMovementComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<BattleCamera>("BattleCamera");
}

}  // namespace Brindle

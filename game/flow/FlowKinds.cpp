/*
 * Registers two component classes with the engine by name, behind a static flag so that repeated
 * calls do not register them again.
 */
#include "game/flow/FlowKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/flow/BattleObjRoot.h"
#include "game/flow/LevelController.h"

namespace Brindle {

void RegisterFlowComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<BattleObjRoot>("BattleObjRoot");
  engine::ComponentRegistry::Register<LevelController>("LevelController");
}

}  // namespace Brindle

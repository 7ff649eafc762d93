/*
 * Adds four effect component types to the engine's component registry, each under its class name,
 * the first time it is called.
 */
#include "game/effects/EffectKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/effects/EffectController.h"
#include "game/effects/GenerateEndScore.h"
#include "game/effects/InactiveInTime.h"
#include "game/effects/SceneEffectController.h"

namespace Brindle {

void RegisterEffectComponents() {
  static bool registered = false;
  if (registered) return;
  // Set before the registrations, so each later call returns above without registering a name
  // twice.
  registered = true;

  using engine::ComponentRegistry;
  ComponentRegistry::Register<EffectController>("EffectController");
  ComponentRegistry::Register<SceneEffectController>("SceneEffectController");
  ComponentRegistry::Register<GenerateEndScore>("GenerateEndScore");
  ComponentRegistry::Register<InactiveInTime>("InactiveInTime");
}

}  // namespace Brindle

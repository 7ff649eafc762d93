/*
 * Enters two component types in the engine's registry under fixed names; a static flag makes every
 * call after the first return at once.
 */
#include "platform/PlatformKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "platform/Platform.h"
#include "platform/RemoteConfigComponent.h"

namespace Brindle {

void RegisterPlatformComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<RemoteConfigComponent>("RemoteConfigComponent");
  engine::ComponentRegistry::Register<Platform>("Platform");
}

}  // namespace Brindle

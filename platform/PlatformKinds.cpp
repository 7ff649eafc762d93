#include "platform/PlatformKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "platform/RemoteConfigComponent.h"

namespace Brindle {

void RegisterPlatformComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<RemoteConfigComponent>("RemoteConfigComponent");
}

}  // namespace Brindle

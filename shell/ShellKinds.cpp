/*
 * Registers the component kind under its scene name; the static flag turns later calls into
 * no-ops.
 */
#include "shell/ShellKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "shell/BuiltinDataComponent.h"

namespace Brindle {

void RegisterShellComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<BuiltinDataComponent>("BuiltinDataComponent");
}

}  // namespace Brindle

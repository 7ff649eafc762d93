#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventComponent.h"
#include "engine/scene/ComponentRegistry.h"

namespace appfw {

void RegisterFrameworkComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<EventComponent>("EventComponent");
}

}  // namespace appfw

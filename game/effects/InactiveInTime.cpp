#include "game/effects/InactiveInTime.h"

#include "engine/scene/SceneObject.h"

namespace Brindle {

void InactiveInTime::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "inTime", inTime);
}

void InactiveInTime::OnEnabled() {
  // The engine stops a component's routines when it is disabled or its object goes inactive, so
  // an abandoned wait never fires and the next activation starts from the full time.
  StartRoutine(HideAfterWait());
}

engine::Routine InactiveInTime::HideAfterWait() {
  co_await engine::WaitSeconds{inTime};
  Owner().SetActive(false);
}

}  // namespace Brindle

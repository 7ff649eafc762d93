/*
 * Publishes the most recently started holder through s_instance; a holder being destroyed clears
 * the pointer only if it is still the current one.
 */
#include "game/entities/EntityCloneObject.h"

#include "engine/scene/SceneObject.h"

namespace Brindle {

void EntityCloneObject::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "entity_coin", entity_coin);
}

engine::SceneObject* EntityCloneObject::GetCoin() const {
  return entity_coin.Get();
}

void EntityCloneObject::OnStarted() {
  s_instance = this;
}

void EntityCloneObject::OnDestroyed() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace Brindle

/*
 * Takes a collected rocket out of play by deactivating its scene object.
 */
#include "game/entities/Entity_Rocket.h"

#include "engine/scene/SceneObject.h"

namespace Brindle {

void Entity_Rocket::Death() {
  Owner().SetActive(false);
}

}  // namespace Brindle

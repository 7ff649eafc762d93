/*
 * Collecting a coin deactivates its object; nothing is destroyed here.
 */
#include "game/entities/Entity_Coin.h"

#include "engine/scene/SceneObject.h"

namespace Brindle {

void Entity_Coin::Death() {
  Owner().SetActive(false);
}

}  // namespace Brindle

/*
 * Registers the entity component classes with the engine's component registry, each under a string
 * equal to its class name. The work is done on the first call, and later calls return early.
 */
#include "game/entities/EntityKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/entities/BaseEntity.h"
#include "game/entities/EntityCloneObject.h"
#include "game/entities/Entity_Coin.h"
#include "game/entities/Entity_Finish.h"
#include "game/entities/Entity_FireRing.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_Purse.h"
#include "game/entities/Entity_Rocket.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"

namespace Brindle {

void RegisterEntityComponents() {
  // The flag is set before the first registration, so a repeated call registers nothing twice.
  static bool registered = false;
  if (registered) return;
  registered = true;

  using engine::ComponentRegistry;
  // A new entity kind needs its own line here to be registered under its name.
  ComponentRegistry::Register<BaseEntity>("BaseEntity");
  ComponentRegistry::Register<Entity_Player>("Entity_Player");
  ComponentRegistry::Register<Entity_SausageHuman>("Entity_SausageHuman");
  ComponentRegistry::Register<Entity_Wall>("Entity_Wall");
  ComponentRegistry::Register<Entity_Coin>("Entity_Coin");
  ComponentRegistry::Register<Entity_Purse>("Entity_Purse");
  ComponentRegistry::Register<Entity_FireRing>("Entity_FireRing");
  ComponentRegistry::Register<Entity_Rocket>("Entity_Rocket");
  ComponentRegistry::Register<Entity_Finish>("Entity_Finish");
  ComponentRegistry::Register<EntityCloneObject>("EntityCloneObject");
}

}  // namespace Brindle

#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// A fire ring on the track. It carries only its type code; what touching it does
// belongs to the player.
class Entity_FireRing : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_FireRing() { EntityType = EnumEntityObject::FireRing; }
  ~Entity_FireRing() override = default;
};

}  // namespace Brindle

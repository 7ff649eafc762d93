#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// The finish line. It carries only its type code; what touching it does
// belongs to the player.
class Entity_Finish : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Finish() { EntityType = EnumEntityObject::Finish; }
  ~Entity_Finish() override = default;
};

}  // namespace Brindle

#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// A rocket: touching it grants a timed runaway phase. It does nothing by itself; the player's
// contact handling collects it.
class Entity_Rocket : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Rocket() { EntityType = EnumEntityObject::Rocket; }
  ~Entity_Rocket() override = default;

  // Hides the rocket at once; a hidden one takes no part in contacts, so it is collected once.
  void Death();
};

}  // namespace Brindle

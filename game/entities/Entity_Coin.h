#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// A coin on the track, or dropped by a fleeing sausage human. It does nothing by itself; the player's
// contact handling collects it.
class Entity_Coin : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Coin() { EntityType = EnumEntityObject::Coin; }
  ~Entity_Coin() override = default;

  // Hides the coin at once; a hidden one takes no part in contacts, so it is collected once.
  void Death();
};

}  // namespace Brindle

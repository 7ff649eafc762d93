#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// The sausage the user steers. Only its type code and the reset the entity manager calls live
// here for now; its run, contacts, kills and finish sprint come with the player and humans work.
class Entity_Player : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Player() { EntityType = EnumEntityObject::Player; }
  ~Entity_Player() override = default;

  // Back to the start of a level; called by the entity manager's clear.
  virtual void Reset() {}
};

}  // namespace Brindle

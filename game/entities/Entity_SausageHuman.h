#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// A sausage human standing on the track. Only its type code and its disposal live here for now;
// fleeing, dropping coins and the ragdoll come with the player and humans work.
class Entity_SausageHuman : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_SausageHuman() { EntityType = EnumEntityObject::SausageHuman; }
  ~Entity_SausageHuman() override = default;

  // Disposes the human as every entity is disposed (its object is destroyed).
  void OnDispose() override { BaseEntity::OnDispose(); }
};

}  // namespace Brindle

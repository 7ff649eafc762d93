#pragma once

#include "game/entities/BaseEntity.h"

namespace Brindle {

// A bag of gold on the track. Collected by the player's contact handling.
class Entity_Purse : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  static constexpr const char* BurstEffect = "Efx_PurseBurst";
  static constexpr float BurstRecoverTime = 0.6f;  // seconds the burst plays
  static constexpr float HideDelay = 0.1f;         // seconds of scaled time before the purse goes

  Entity_Purse() { EntityType = EnumEntityObject::Purse; }
  ~Entity_Purse() override = default;

  // Bursts: plays the pooled burst effect at the purse's world position, and hides the purse
  // 0.1 s later. Until then it stays active, collider included.
  void Death();
};

}  // namespace Brindle

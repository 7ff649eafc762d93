#pragma once

#include "engine/scene/Transform.h"
#include "game/entities/BaseEntity.h"

namespace Brindle {

// The sausage the user steers. Only its type code, the sprint flag its steering reads and the
// reset the entity manager calls live here for now; its run, contacts, kills and finish sprint
// come with the player and humans work.
class Entity_Player : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Player() { EntityType = EnumEntityObject::Player; }
  ~Entity_Player() override = default;

  // The finish sprint is in progress: the move controller does not steer meanwhile.
  bool m_isSprint = false;

  // Back to the start of a level; called by the entity manager's clear.
  virtual void Reset() {}
  // The input form reports drag displacements here; steering itself is the move controller's,
  // so the report changes nothing.
  virtual void HorizontalMove(const engine::Vec3& /*horizonPos*/) {}

  // World position taken at initialisation; the player returns there on every reset.
  engine::Vec3 BirthPoint{};

  // The world position of the player's transform.
  engine::Vec3 Position() const { return GetTransform().Position(); }
};

}  // namespace Brindle

#pragma once

#include <vector>

#include "engine/scene/Handle.h"
#include "game/entities/BaseEntity.h"

namespace engine {
class Rigidbody;
}

namespace Brindle {

// A wall across the track, built from several pieces, each with a rigid body that is kinematic
// while the wall stands. The player breaks it in crazy mode and crashes into it otherwise.
class Entity_Wall : public BaseEntity {  // NOLINT(readability-identifier-naming): the game's own name
 public:
  Entity_Wall() { EntityType = EnumEntityObject::Wall; }
  ~Entity_Wall() override = default;

  // The pieces' bodies, gathered at registration; the scene owns them.
  std::vector<engine::Handle<engine::Rigidbody>> rigidbody;

  // Adds "rigidbody" to the entity's fields (registration replaces whatever it holds).
  void Reflect(engine::FieldVisitor& v) override;
  // Gathers every rigid body on the wall's object and its active descendants (inactive pieces
  // are left out for good).
  void OnInit() override;
  // Blows the wall apart: every gathered body stops being kinematic and falls under gravity.
  // No force is added; a second call changes nothing more.
  void SetExplosion();
};

}  // namespace Brindle

/*
 * Gathers the wall's bodies at registration so that breaking it later needs no search of the
 * scene.
 */
#include "game/entities/Entity_Wall.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"

namespace Brindle {

void Entity_Wall::Reflect(engine::FieldVisitor& v) {
  BaseEntity::Reflect(v);
  engine::Field(v, "rigidbody", rigidbody);
}

void Entity_Wall::OnInit() {
  std::vector<engine::Rigidbody*> bodies;
  Owner().GetComponentsInChildren(bodies);
  rigidbody.assign(bodies.begin(), bodies.end());
}

void Entity_Wall::SetExplosion() {
  for (const engine::Handle<engine::Rigidbody>& piece : rigidbody) {
    // A handle whose body is gone gives null, and that piece is skipped.
    if (engine::Rigidbody* body = piece.Get()) body->SetKinematic(false);
  }
}

}  // namespace Brindle

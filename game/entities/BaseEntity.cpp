#include "game/entities/BaseEntity.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Brindle {
namespace {

// The entity on `object` itself (never on a parent), if it may take part in contacts.
BaseEntity* ContactPartner(const engine::SceneObject* object) {
  if (object == nullptr) return nullptr;
  BaseEntity* entity = object->GetComponent<BaseEntity>();
  if (entity == nullptr || entity->EntityType == EnumEntityObject::Object) return nullptr;
  return entity;
}

}  // namespace

BaseEntity::BaseEntity() = default;
BaseEntity::~BaseEntity() = default;

void BaseEntity::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "EntityType", EntityType);
  engine::Field(v, "isExistCollision", isExistCollision);
}

void BaseEntity::OnDispose() {
  moveController.OnReset();
  motionController.OnReset();
  if (engine::World* world = Owner().GetWorld()) world->Destroy(Owner());
}

void BaseEntity::OnUpdate() {
  moveController.OnUpdate();
}

void BaseEntity::OnFixedUpdate() {
  moveController.OnFixedUpdate();
}

void BaseEntity::SetCollisionState(bool isActive) {
  if (engine::Collider* collider = Owner().GetComponent<engine::Collider>()) collider->SetEnabled(isActive);
}

void BaseEntity::OnCollision(BaseEntity* /*entity*/) {}

void BaseEntity::OnTrigger(BaseEntity* /*entity*/) {}

void BaseEntity::OnTriggerContact(const engine::Contact& contact) {
  if (!isExistCollision) return;
  // The other collider's own object: an entity on a parent of that collider is not the one
  // touched.
  if (BaseEntity* entity = ContactPartner(contact.otherObject.Get())) OnTrigger(entity);
}

void BaseEntity::OnCollisionContact(const engine::Contact& contact) {
  if (!isExistCollision) return;
  if (BaseEntity* entity = ContactPartner(contact.otherBodyObject.Get())) OnCollision(entity);
}

}  // namespace Brindle

#pragma once

#include "engine/scene/Component.h"
#include "game/entities/EnumEntityObject.h"
#include "game/movement/MotionController.h"
#include "game/movement/MoveController.h"

namespace Brindle {

// Everything on the track that takes part in play. An entity carries a type code and its two
// controllers, gets OnInit when the entity manager registers it, ticks while a run is in
// progress (only those the manager lists), and contact calls from the physics step.
class BaseEntity : public engine::Component {
 public:
  BaseEntity();
  ~BaseEntity() override;

  // The type code contact handling and registration go by; each subclass sets its own, and a
  // template may carry another.
  EnumEntityObject EntityType = EnumEntityObject::Object;
  // The entity owns both controllers.
  MoveController moveController;
  MotionController motionController;
  // Contacts are passed on only while true.
  bool isExistCollision = true;

  void Reflect(engine::FieldVisitor& v) override;

  // Registration by the entity manager; the base does nothing.
  virtual void OnInit() {}
  virtual void OnRecover() {}
  // Resets both controllers and destroys the entity's object (at the end of the frame).
  virtual void OnDispose();
  // Ticks from the entity manager: forwarded to the move controller.
  virtual void OnUpdate();
  virtual void OnFixedUpdate();
  // Enables or disables the first collider on the entity's own object, if it has one.
  void SetCollisionState(bool isActive);
  // Contact reactions: `entity` is the other party, never null and never of type Object.
  virtual void OnCollision(BaseEntity* entity);
  virtual void OnTrigger(BaseEntity* entity);

  // The engine's contact hooks, routed to OnTrigger / OnCollision (see BaseEntity.cpp).
  void OnTriggerContact(const engine::Contact& contact) override;
  void OnCollisionContact(const engine::Contact& contact) override;
};

}  // namespace Brindle

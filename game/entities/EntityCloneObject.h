#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Brindle {

// Holds the coin template that fleeing sausage humans clone. Placed once in the battle scene.
class EntityCloneObject : public engine::Component {
 public:
  // The holder, from its first frame; null before (and once it is destroyed).
  static EntityCloneObject* Instance() { return s_instance; }

  void Reflect(engine::FieldVisitor& v) override;
  void OnStarted() override;
  void OnDestroyed() override;

  // The coin template object, or null when none is set (or it is gone). The scene owns it.
  engine::SceneObject* GetCoin() const;

  engine::Handle<engine::SceneObject> entity_coin;

 private:
  inline static EntityCloneObject* s_instance = nullptr;
};

}  // namespace Brindle

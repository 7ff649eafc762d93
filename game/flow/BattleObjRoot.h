#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Brindle {

// The battle root of the main scene: the parent of every level, the owner of the tree list the
// levels recolour. At creation it asks for the bottom banner; at its start it hands itself to
// the level manager and, when no level is loaded yet, enters the stored one.
class BattleObjRoot : public engine::Component {
 public:
  // The battle root, from its start; null before (and once it is destroyed).
  static BattleObjRoot* Instance() { return instance; }

  // The trees that take the level's tree colour (editor-set; may be empty). The scene owns them.
  const std::vector<engine::Handle<engine::SceneObject>>& Trees() const { return m_trees; }

  void Reflect(engine::FieldVisitor& v) override;
  // Shows the bottom banner (placement "BattleObjRoot").
  void OnCreated() override;
  // Becomes the Instance, sets the level manager's root and enters the stored level if none is loaded.
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  std::vector<engine::Handle<engine::SceneObject>> m_trees;
  inline static BattleObjRoot* instance = nullptr;
};

}  // namespace Brindle

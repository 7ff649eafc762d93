#pragma once

// Sits on a UI group's object and draws the group's forms at the group's depth: its canvas
// overrides sorting with the order depth × DepthFactor, and its rectangle fills the parent.

#include <cstdint>

#include "appfw/ui/UiGroupHelperBase.h"
#include "engine/scene/Handle.h"

namespace engine {
class Canvas;
}

namespace Brindle {

class UiGroupHelper : public appfw::UiGroupHelperBase {
 public:
  // Drawing-order steps per depth of a group.
  static constexpr int DepthFactor = 1;

  void Reflect(engine::FieldVisitor& visitor) override;
  // Takes (adding if missing) the object's canvas and makes sure it has a raycaster.
  void OnCreated() override;
  // Turns override sorting on at the stored depth and fills the parent rectangle.
  void OnStarted() override;
  // Stores the depth and draws the group's canvas at depth × DepthFactor.
  void SetDepth(int depth) override;

  int Depth() const { return m_Depth; }
  // The group's canvas; null before creation. The scene owns it.
  engine::Canvas* CachedCanvas() const;

 private:
  std::int32_t m_Depth = 0;
  engine::Handle<engine::Canvas> m_CachedCanvas;
};

}  // namespace Brindle

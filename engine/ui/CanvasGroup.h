#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiState.h"

namespace engine {

// Alpha and interaction for a whole subtree. Groups multiply down the hierarchy: a widget's
// alpha is the product of every enabled group on its object and its ancestors (up to and
// including one that ignores parent groups). A widget whose product is 0 is hidden: it is neither
// drawn nor hit by pointer raycasts. Without interactable, buttons, sliders and event triggers
// below ignore the pointer (they still catch it); without blocksRaycasts, the widgets below are
// transparent to the pointer, which reaches whatever lies behind them.
class CanvasGroup final : public Component {
 public:
  CanvasGroup() = default;

  // 0..1 (clamped; a value that is not a number counts as 0).
  float Alpha() const { return m_alpha; }
  void SetAlpha(float alpha) {
    m_alpha = alpha != alpha ? 0.0f : math::Clamp01(alpha);  // NaN: 0
    uistate::GroupAlphaChanged();
  }
  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool value) {
    m_interactable = value;
    uistate::DrawOrderChanged();
  }
  bool BlocksRaycasts() const { return m_blocksRaycasts; }
  void SetBlocksRaycasts(bool value) {
    m_blocksRaycasts = value;
    uistate::DrawOrderChanged();
  }
  bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
  void SetIgnoreParentGroups(bool value) {
    m_ignoreParentGroups = value;
    uistate::DrawOrderChanged();
  }

  // The combined effect of the groups on `object` and above it.
  struct State {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static State Combined(const SceneObject& object);

  void Reflect(FieldVisitor& v) override;

 private:
  float m_alpha = 1.0f;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
  bool m_ignoreParentGroups = false;
};

}  // namespace engine

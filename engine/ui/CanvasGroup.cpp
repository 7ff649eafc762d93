/*
 * Folds the canvas groups on an object and its ancestors into one state, and brings loaded alpha
 * values into range.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace engine {

CanvasGroup::State CanvasGroup::Combined(const SceneObject& object) {
  State state;
  static std::vector<CanvasGroup*> groups;  // main thread only
  // Goes from the object upwards; alphas of 0.5 here and 0.4 on the parent give 0.2.
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    groups.clear();
    o->GetComponents(groups);
    bool stop = false;
    for (const CanvasGroup* group : groups) {
      if (!group->Enabled()) continue;
      state.alpha *= group->m_alpha;
      state.interactable = state.interactable && group->m_interactable;
      state.blocksRaycasts = state.blocksRaycasts && group->m_blocksRaycasts;
      // Only noted here, so that the object's remaining groups still count before the walk ends.
      stop = stop || group->m_ignoreParentGroups;
    }
    if (stop) break;
  }
  return state;
}

void CanvasGroup::Reflect(FieldVisitor& v) {
  uistate::DrawOrderChanged();  // a load writes the fields behind the setters' backs
  Field(v, "alpha", m_alpha);
  Field(v, "interactable", m_interactable);
  Field(v, "blocksRaycasts", m_blocksRaycasts);
  Field(v, "ignoreParentGroups", m_ignoreParentGroups);
  m_alpha = std::isnan(m_alpha) ? 0.0f : math::Clamp01(m_alpha);
}

}  // namespace engine

/*
 * Replaces the local branch of TweenPosition::Apply with the anchored position; the world branch
 * works as it does there.
 */
#include "framework/UITweenPosition.h"

#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace TovikFrameWork {

void UITweenPosition::Apply(const engine::Vec3& position) {
  if (IsWorldSpace) {
    GetTransform().SetPosition(position);
  } else if (engine::RectTransform* rect = rectTransform()) {
    rect->SetAnchoredPosition3D(position);
  }
}

}  // namespace TovikFrameWork

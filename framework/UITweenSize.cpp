/*
 * Passes the x and y blended by VectorTween to the rectangle transform, when there is one.
 */
#include "framework/UITweenSize.h"

#include "engine/ui/RectTransform.h"

namespace TovikFrameWork {

void UITweenSize::Apply(const engine::Vec3& size) {
  if (engine::RectTransform* rect = rectTransform()) rect->SetSizeDelta({size.x, size.y});
}

}  // namespace TovikFrameWork

/*
 * Keeps a UI group's canvas sorted at the group's depth, whichever comes first, SetDepth or the
 * start-up hooks. SetDepth stores the depth and applies it at once; OnStarted applies the stored
 * value again and stretches the group over its parent.
 */
#include "ui/UiGroupHelper.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "ui/GetOrAddComponent.h"

namespace Brindle {

void UiGroupHelper::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "m_Depth", m_Depth);
}

void UiGroupHelper::OnCreated() {
  m_CachedCanvas = &GetOrAddComponent<engine::Canvas>(Owner());
  GetOrAddComponent<engine::GraphicRaycaster>(Owner());
}

void UiGroupHelper::OnStarted() {
  if (engine::Canvas* canvas = m_CachedCanvas.Get()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(m_Depth);
  }
  auto& rect = GetOrAddComponent<engine::RectTransform>(Owner());
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetAnchoredPosition({0, 0});
  rect.SetSizeDelta({0, 0});
  GetTransform().SetLocalPosition({0, 0, 0});
}

engine::Canvas* UiGroupHelper::CachedCanvas() const {
  return m_CachedCanvas.Get();
}

void UiGroupHelper::SetDepth(int depth) {
  m_Depth = depth;
  // The form manager may set the depth before this helper was created.
  engine::Canvas* canvas = m_CachedCanvas.Get();
  if (canvas == nullptr) canvas = &GetOrAddComponent<engine::Canvas>(Owner());
  // Kept so that CachedCanvas and OnStarted find the canvas even if it was added just now.
  m_CachedCanvas = canvas;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(depth * DepthFactor);
}

}  // namespace Brindle

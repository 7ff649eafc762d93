/*
 * Answers pointer queries by walking the current UI draw list backwards, so what is drawn last is
 * found first. The three queries share one filter and differ only in whether they keep one
 * raycaster's items, keep every hit or stop at the first.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

bool Hittable(const UiDrawItem& item, Vec2 screenPoint) {
  // The rectangle test comes last because it brings the transform chain up to date, which costs
  // more than reading flags.
  return item.raycaster != nullptr && item.alpha > 0.0f && item.blocksRaycasts &&
         item.graphic->RaycastTarget() && item.graphic->HitTest(screenPoint);
}

}  // namespace

void GraphicRaycaster::Raycast(Vec2 screenPoint, std::vector<Graphic*>& hits) {
  const std::vector<UiDrawItem>& items = CurrentUiDrawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->raycaster == this && Hittable(*it, screenPoint)) hits.push_back(it->graphic);
  }
}

void GraphicRaycaster::RaycastAll(Vec2 screenPoint, std::vector<Graphic*>& hits) {
  const std::vector<UiDrawItem>& items = CurrentUiDrawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (Hittable(*it, screenPoint)) hits.push_back(it->graphic);
  }
}

Graphic* GraphicRaycaster::RaycastTopmost(Vec2 screenPoint) {
  const std::vector<UiDrawItem>& items = CurrentUiDrawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (Hittable(*it, screenPoint)) return it->graphic;
  }
  return nullptr;
}

}  // namespace engine

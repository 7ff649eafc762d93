#include "engine/ui/UiDrawList.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

struct Context {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  GraphicRaycaster* raycaster = nullptr;
};

GraphicRaycaster* EnabledRaycasterOn(const SceneObject& object) {
  GraphicRaycaster* raycaster = object.GetComponent<GraphicRaycaster>();
  return raycaster != nullptr && raycaster->Enabled() ? raycaster : nullptr;
}

void ApplyGroups(const SceneObject& object, Context& context) {
  static std::vector<CanvasGroup*> groups;  // main thread only
  groups.clear();
  object.GetComponents(groups);
  for (const CanvasGroup* group : groups) {
    if (!group->Enabled()) continue;
    if (group->IgnoreParentGroups()) {
      context.alpha = 1.0f;
      context.interactable = true;
      context.blocksRaycasts = true;
    }
    context.alpha *= group->Alpha();
    context.interactable = context.interactable && group->Interactable();
    context.blocksRaycasts = context.blocksRaycasts && group->BlocksRaycasts();
  }
}

void Visit(const SceneObject& object, Context context, std::vector<UiDrawItem>& out) {
  if (!object.ActiveSelf() || object.IsDestroying()) return;
  ApplyGroups(object, context);
  if (GraphicRaycaster* raycaster = EnabledRaycasterOn(object)) context.raycaster = raycaster;
  for (const auto& component : object.Components()) {
    auto* graphic = dynamic_cast<Graphic*>(component.get());
    if (graphic == nullptr || !graphic->Enabled() || graphic->IsDestroying()) continue;
    out.push_back({graphic, context.alpha, context.interactable, context.blocksRaycasts, context.raycaster});
  }
  for (const auto& child : object.Children()) {
    // A nested canvas that sorts on its own is drawn at its own place in the order.
    const Canvas* canvas = child->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->Enabled() && canvas->OverrideSorting()) continue;
    Visit(*child, context, out);
  }
}

}  // namespace

void CollectUiDrawList(std::vector<UiDrawItem>& out) {
  out.clear();
  static std::vector<Canvas*> canvases;  // main thread only
  canvases.clear();
  Canvas::SortingCanvasesInDrawOrder(canvases);
  for (Canvas* canvas : canvases) {
    Context context;
    // What the objects above the canvas contribute: their groups, groups that ignore their
    // parents cutting off the rest, and the nearest raycaster.
    if (const SceneObject* parent = canvas->Owner().Parent()) {
      const CanvasGroup::State above = CanvasGroup::Combined(*parent);
      context.alpha = above.alpha;
      context.interactable = above.interactable;
      context.blocksRaycasts = above.blocksRaycasts;
      for (const SceneObject* o = parent; o != nullptr && context.raycaster == nullptr; o = o->Parent()) {
        context.raycaster = EnabledRaycasterOn(*o);
      }
    }
    Visit(canvas->Owner(), context, out);
  }
}

const std::vector<UiDrawItem>& CurrentUiDrawList() {
  static std::vector<UiDrawItem> items;  // main thread only
  static std::uint64_t collectedFor = 0;
  const std::uint64_t generation = uistate::DrawOrderGeneration();
  if (generation != collectedFor) {
    CollectUiDrawList(items);
    collectedFor = generation;
  }
  return items;
}

}  // namespace engine

#include "engine/ui/UiDrawList.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

// An object with enabled canvas groups on it, or the start of a sorting canvas (whose alpha is
// what the groups above the canvas give): the alpha of the graphics below it is its own.
// Scopes are collected parents first, so they can be worked out again in order.
struct AlphaScope {
  std::int64_t parent = -1;            // the enclosing scope, -1 for the start of a canvas
  const SceneObject* above = nullptr;  // for the start of a canvas: the object above it, if any
  std::uint32_t firstGroup = 0;        // its groups, in their order on the object
  std::uint32_t groupCount = 0;
  float alpha = 1.0f;
};

// The kept list and what it was made from. Main thread only, as the interface is.
struct Kept {
  std::vector<UiDrawItem> items;
  std::vector<AlphaScope> scopes;
  std::vector<const CanvasGroup*> groups;
  std::vector<CanvasGroup*> scratch;
  std::vector<Canvas*> canvases;
  std::uint64_t order = 0;
  std::uint64_t alphas = 0;
};
Kept& State() {
  static Kept kept;
  return kept;
}

struct Context {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  GraphicRaycaster* raycaster = nullptr;
  std::uint32_t scope = 0;
};

GraphicRaycaster* EnabledRaycasterOn(const SceneObject& object) {
  GraphicRaycaster* raycaster = object.GetComponent<GraphicRaycaster>();
  return raycaster != nullptr && raycaster->Enabled() ? raycaster : nullptr;
}

// The alpha of a scope from the one it is in: a group that ignores its parents starts over.
float ScopeAlpha(const Kept& kept, const AlphaScope& scope, float base) {
  float alpha = base;
  for (std::uint32_t i = 0; i < scope.groupCount; ++i) {
    const CanvasGroup* group = kept.groups[scope.firstGroup + i];
    if (group->IgnoreParentGroups()) alpha = 1.0f;
    alpha *= group->Alpha();
  }
  return alpha;
}

void ApplyGroups(Kept& kept, const SceneObject& object, Context& context) {
  kept.scratch.clear();
  object.GetComponents(kept.scratch);
  AlphaScope scope;
  scope.parent = context.scope;
  scope.firstGroup = static_cast<std::uint32_t>(kept.groups.size());
  for (const CanvasGroup* group : kept.scratch) {
    if (!group->Enabled()) continue;
    if (group->IgnoreParentGroups()) {
      context.interactable = true;
      context.blocksRaycasts = true;
    }
    context.interactable = context.interactable && group->Interactable();
    context.blocksRaycasts = context.blocksRaycasts && group->BlocksRaycasts();
    kept.groups.push_back(group);
  }
  scope.groupCount = static_cast<std::uint32_t>(kept.groups.size()) - scope.firstGroup;
  if (scope.groupCount == 0) return;
  scope.alpha = ScopeAlpha(kept, scope, context.alpha);
  context.alpha = scope.alpha;
  context.scope = static_cast<std::uint32_t>(kept.scopes.size());
  kept.scopes.push_back(scope);
}

void Visit(Kept& kept, const SceneObject& object, Context context) {
  if (!object.ActiveSelf() || object.IsDestroying()) return;
  ApplyGroups(kept, object, context);
  if (GraphicRaycaster* raycaster = EnabledRaycasterOn(object)) context.raycaster = raycaster;
  for (const auto& component : object.Components()) {
    auto* graphic = dynamic_cast<Graphic*>(component.get());
    if (graphic == nullptr || !graphic->Enabled() || graphic->IsDestroying()) continue;
    kept.items.push_back({graphic, context.alpha, context.interactable, context.blocksRaycasts,
                          context.raycaster, context.scope});
  }
  for (const auto& child : object.Children()) {
    // A nested canvas that sorts on its own is drawn at its own place in the order.
    const Canvas* canvas = child->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->Enabled() && canvas->OverrideSorting()) continue;
    Visit(kept, *child, context);
  }
}

void Collect(Kept& kept) {
  kept.items.clear();
  kept.scopes.clear();
  kept.groups.clear();
  kept.canvases.clear();
  Canvas::SortingCanvasesInDrawOrder(kept.canvases);
  for (Canvas* canvas : kept.canvases) {
    Context context;
    // What the objects above the canvas contribute: their groups, groups that ignore their
    // parents cutting off the rest, and the nearest raycaster.
    AlphaScope start;
    if (const SceneObject* parent = canvas->Owner().Parent()) {
      const CanvasGroup::State above = CanvasGroup::Combined(*parent);
      context.alpha = above.alpha;
      context.interactable = above.interactable;
      context.blocksRaycasts = above.blocksRaycasts;
      for (const SceneObject* o = parent; o != nullptr && context.raycaster == nullptr; o = o->Parent()) {
        context.raycaster = EnabledRaycasterOn(*o);
      }
      start.above = parent;
      start.alpha = above.alpha;
    }
    context.scope = static_cast<std::uint32_t>(kept.scopes.size());
    kept.scopes.push_back(start);
    Visit(kept, canvas->Owner(), context);
  }
}

// Only alphas changed: each scope from the one it is in, then each graphic from its scope.
void UpdateAlphas(Kept& kept) {
  for (AlphaScope& scope : kept.scopes) {
    if (scope.parent < 0) {
      scope.alpha = scope.above != nullptr ? CanvasGroup::Combined(*scope.above).alpha : 1.0f;
    } else {
      scope.alpha = ScopeAlpha(kept, scope, kept.scopes[static_cast<std::size_t>(scope.parent)].alpha);
    }
  }
  for (UiDrawItem& item : kept.items) item.alpha = kept.scopes[item.alphaScope].alpha;
}

}  // namespace

const std::vector<UiDrawItem>& CurrentUiDrawList() {
  Kept& kept = State();
  const std::uint64_t order = uistate::DrawOrderGeneration();
  const std::uint64_t alphas = uistate::GroupAlphaGeneration();
  if (order != kept.order) {
    Collect(kept);
  } else if (alphas != kept.alphas) {
    UpdateAlphas(kept);
  }
  kept.order = order;
  kept.alphas = alphas;
  return kept.items;
}

}  // namespace engine

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Every enabled canvas, in no particular order (the drawing order is worked out when asked).
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// A canvas's place in the hierarchy as a sequence of indices: the scene's, the root's in the
// scene, then each child's in its parent. Ordered lexicographically this is depth-first order.
void HierarchyKey(const SceneObject& object, std::vector<std::uint32_t>& key) {
  key.clear();
  const SceneObject* o = &object;
  for (; o->Parent() != nullptr; o = o->Parent()) {
    const auto& siblings = o->Parent()->Children();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == o) {
        key.push_back(static_cast<std::uint32_t>(i));
        break;
      }
    }
  }
  const Scene* scene = o->GetScene();
  std::uint32_t rootIndex = 0;
  std::uint32_t sceneIndex = 0;
  if (scene != nullptr) {
    const auto& roots = scene->Roots();
    for (std::size_t i = 0; i < roots.size(); ++i) {
      if (roots[i].get() == o) rootIndex = static_cast<std::uint32_t>(i);
    }
    const auto& scenes = scene->GetWorld().Scenes();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      if (scenes[i].get() == scene) sceneIndex = static_cast<std::uint32_t>(i);
    }
  }
  key.push_back(rootIndex);
  key.push_back(sceneIndex);
  std::reverse(key.begin(), key.end());
}

}  // namespace

Canvas* Canvas::FindCanvasAbove(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    Canvas* canvas = o->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->Enabled()) return canvas;
  }
  return nullptr;
}

bool Canvas::IsRootCanvas() const {
  const SceneObject* parent = Owner().Parent();
  return parent == nullptr || FindCanvasAbove(*parent) == nullptr;
}

Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  for (const SceneObject* o = Owner().Parent(); o != nullptr; o = o->Parent()) {
    Canvas* canvas = o->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->Enabled()) root = canvas;
  }
  return root;
}

Canvas* Canvas::SortingCanvas() {
  Canvas* canvas = this;
  while (!canvas->m_overrideSorting && !canvas->IsRootCanvas()) {
    canvas = FindCanvasAbove(*canvas->Owner().Parent());
  }
  return canvas;
}

int Canvas::EffectiveSortingOrder() {
  return SortingCanvas()->m_sortingOrder;
}

float Canvas::ScaleFactor() {
  const Canvas* root = RootCanvas();
  const CanvasScaler* scaler = root->Owner().GetComponent<CanvasScaler>();
  if (scaler == nullptr || !scaler->Enabled()) return 1.0f;
  return scaler->ScaleFactorFor(
      {static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())});
}

void Canvas::PlaceOnScreen(RectTransform& rect) {
  const Vec2 screen{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
  const float scale = ScaleFactor();
  const Vec2 size = screen / scale;
  if (!(rect.m_anchorMin == Vec2{0.0f, 0.0f}) || !(rect.m_anchorMax == Vec2{0.0f, 0.0f}) ||
      !(rect.m_sizeDelta == size)) {
    rect.m_anchorMin = {0.0f, 0.0f};
    rect.m_anchorMax = {0.0f, 0.0f};
    rect.m_sizeDelta = size;
    uistate::LayoutChanged();
  }
  rect.m_anchoredPosition = {rect.m_pivot.x * size.x, rect.m_pivot.y * size.y};

  Transform& t = GetTransform();
  const SceneObject* parent = Owner().Parent();
  // Where it goes depends on the objects above it too: the layout must hear of their changes.
  for (SceneObject* up = Owner().Parent(); up != nullptr; up = up->Parent()) up->GetTransform().Watch();
  const Vec3 parentScale = parent != nullptr ? parent->GetTransform().LossyScale() : Vec3::One();
  if (parentScale.x == 0.0f || parentScale.y == 0.0f) return;  // nothing can place it there
  const Vec3 world{rect.m_pivot.x * screen.x, rect.m_pivot.y * screen.y, t.Position().z};
  if (parent == nullptr) {
    if (!(t.LocalPosition() == world)) t.SetLocalPosition(world);
  } else if (Vec3::Distance(t.Position(), world) > 1.0e-3f) {
    t.SetPosition(world);
  }
  const Vec3 localScale{scale / parentScale.x, scale / parentScale.y, t.LocalScale().z};
  if (!(t.LocalScale() == localScale)) t.SetLocalScale(localScale);
}

void Canvas::SortingCanvasesInDrawOrder(std::vector<Canvas*>& out) {
  struct Keyed {
    Canvas* canvas;
    int order;
    std::vector<std::uint32_t> key;
  };
  static std::vector<Keyed> scratch;  // main thread only; kept to spare the allocations
  std::size_t count = 0;
  for (Canvas* canvas : EnabledCanvases()) {
    if (!canvas->IsActiveAndEnabled()) continue;
    if (!canvas->m_overrideSorting && !canvas->IsRootCanvas()) continue;
    if (count == scratch.size()) scratch.push_back({});
    Keyed& k = scratch[count++];
    k.canvas = canvas;
    k.order = canvas->m_sortingOrder;
    HierarchyKey(canvas->Owner(), k.key);
  }
  std::sort(
      scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(count),
      [](const Keyed& a, const Keyed& b) { return a.order != b.order ? a.order < b.order : a.key < b.key; });
  for (std::size_t i = 0; i < count; ++i) out.push_back(scratch[i].canvas);
}

void Canvas::UpdateAllLayouts() {
  // A pass changes nothing while no rectangle's inputs, no laid-out Transform (they are all
  // watched, with the objects above root canvases) and no tree changed since the last one.
  static std::uint64_t s_generation = 0;  // main thread only
  static std::uint64_t s_watched = 0;
  const std::uint64_t generation = uistate::LayoutGeneration();
  if (generation == s_generation && Transform::WatchedChange() == s_watched) return;
  static std::vector<RectTransform*> roots;
  roots.clear();
  for (Canvas* canvas : EnabledCanvases()) {
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    if (RectTransform* rect = canvas->Owner().GetComponent<RectTransform>()) roots.push_back(rect);
  }
  for (RectTransform* rect : roots) rect->UpdateLayout();
  // Read after the pass: its own moves of the Transforms are not changes to come back for.
  s_generation = uistate::LayoutGeneration();
  s_watched = Transform::WatchedChange();
}

void Canvas::Reflect(FieldVisitor& v) {
  uistate::DrawOrderChanged();  // a load writes the fields behind the setters' backs
  Field(v, "sortingOrder", m_sortingOrder);
  Field(v, "overrideSorting", m_overrideSorting);
  Field(v, "renderMode", m_renderMode);
  m_renderMode = CanvasRenderMode::ScreenSpaceOverlay;  // the only mode there is
}

void Canvas::OnCreated() {
  if (Owner().GetComponent<RectTransform>() == nullptr) Owner().AddComponent<RectTransform>();
}

void Canvas::OnEnabled() {
  auto& canvases = EnabledCanvases();
  if (std::find(canvases.begin(), canvases.end(), this) == canvases.end()) canvases.push_back(this);
  // Placed at once, so that the world positions of its widgets are right before the first layout.
  if (IsRootCanvas()) {
    if (RectTransform* rect = Owner().GetComponent<RectTransform>()) rect->ApplyToTransform();
  }
}

void Canvas::OnDisabled() {
  std::erase(EnabledCanvases(), this);
}

}  // namespace engine

#pragma once

// A canvas: the root of a tree of UI widgets drawn over the 3D scene (screen-space overlay).
//
// Drawing order: every root canvas (one with no canvas above it) and every nested canvas with
// overrideSorting forms a sorting canvas. Sorting canvases draw in ascending sortingOrder, equal
// orders in hierarchy order (scenes in load order, then depth first, parents before children).
// Inside a sorting canvas the widgets draw in hierarchy order, except for the subtrees of nested
// sorting canvases, which draw at their own place in the order. A nested canvas without
// overrideSorting is part of the canvas above it and takes its sorting order.
//
// A root canvas covers the screen: its rectangle is the screen's size divided by the scale
// factor of its CanvasScaler (1 without one), and it places its Transform so that one canvas
// unit is `scale factor` screen pixels, the canvas's bottom-left corner at the screen's.
// A canvas adds a RectTransform to its object when created without one.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiState.h"

namespace engine {

class RectTransform;

enum class CanvasRenderMode : std::int32_t { ScreenSpaceOverlay = 0 };

class Canvas final : public Component {
 public:
  Canvas() = default;

  int SortingOrder() const { return m_sortingOrder; }
  void SetSortingOrder(int order) {
    m_sortingOrder = order;
    uistate::DrawOrderChanged();
  }
  bool OverrideSorting() const { return m_overrideSorting; }
  void SetOverrideSorting(bool value) {
    m_overrideSorting = value;
    uistate::DrawOrderChanged();
  }
  CanvasRenderMode RenderMode() const { return m_renderMode; }

  // No enabled canvas on an active ancestor.
  bool IsRootCanvas() const;
  // The root canvas this canvas belongs to (itself when it is one).
  Canvas* RootCanvas();
  // The canvas that decides this canvas's drawing order: itself when it is a root canvas or
  // overrides sorting, else that of the canvas above.
  Canvas* SortingCanvas();
  // The order it draws at: SortingCanvas()'s sortingOrder.
  int EffectiveSortingOrder();
  // Screen pixels per canvas unit: the root canvas's scaler's factor, 1 without a scaler.
  float ScaleFactor();

  // The nearest enabled canvas on `object` or above it, null if none.
  static Canvas* FindCanvasAbove(const SceneObject& object);
  // Every active and enabled sorting canvas of the current world, in drawing order.
  static void SortingCanvasesInDrawOrder(std::vector<Canvas*>& out);
  // Lays out every active canvas tree (root canvases first place themselves on the screen).
  // Passes over at once when no rectangle's inputs, laid-out Transform or tree changed since the
  // last pass.
  static void UpdateAllLayouts();

  void Reflect(FieldVisitor& v) override;
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class RectTransform;
  // A root canvas puts its rectangle and Transform over the screen.
  void PlaceOnScreen(RectTransform& rect);

  std::int32_t m_sortingOrder = 0;
  bool m_overrideSorting = false;
  CanvasRenderMode m_renderMode = CanvasRenderMode::ScreenSpaceOverlay;
};

}  // namespace engine

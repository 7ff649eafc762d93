#pragma once

// The rectangle of a UI object, laid out against its parent's rectangle.
//
// Units: canvas units, which the root canvas's scaler maps onto screen pixels (CanvasScaler.h).
// The object keeps its ordinary Transform: the rectangle transform writes the Transform's local
// x and y so that the pivot sits at the laid-out place, while scale and Euler angles stay the
// Transform's own (tweens change them). A root canvas places its Transform in screen pixels, so
// the world position of any UI object is its pivot in screen pixels (bottom-left origin, y up,
// as Input's positions), and moving a UI object's Transform (a world-space tween) moves its
// rectangle: the anchored position follows the Transform's local position.
//
// Layout: the anchor box is the part of the parent's rectangle between anchorMin and anchorMax
// (fractions of the parent's size, (0, 0) its bottom-left corner); the size is the anchor box's
// size plus sizeDelta; the pivot (a fraction of the own size) sits at the anchor box's point
// `pivot` plus anchoredPosition. The parent rectangle is the parent object's rectangle transform,
// or the canvas's screen rectangle for a root canvas; an object under a parent without one lays
// out against an empty rectangle at the parent's origin.
//
// Children follow a change of their parent's rectangle at the next layout pass (the UI system
// runs one before it dispatches pointer events and before it draws) or at UpdateLayout.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // True when `point` lies inside or on the edge.
  bool Contains(Vec2 point) const {
    return point.x >= x && point.y >= y && point.x <= x + width && point.y <= y + height;
  }
  bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }
  void Reflect(FieldVisitor& v);
};

class RectTransform final : public Component {
 public:
  RectTransform() = default;

  Vec2 AnchorMin() const { return m_anchorMin; }
  void SetAnchorMin(Vec2 anchor);
  Vec2 AnchorMax() const { return m_anchorMax; }
  void SetAnchorMax(Vec2 anchor);
  Vec2 Pivot() const { return m_pivot; }
  void SetPivot(Vec2 pivot);
  // Offset of the pivot from its anchor point, canvas units.
  Vec2 AnchoredPosition();
  void SetAnchoredPosition(Vec2 position);
  // The anchored position with the Transform's local z.
  Vec3 AnchoredPosition3D();
  void SetAnchoredPosition3D(Vec3 position);
  // The size beyond the anchor box, canvas units.
  Vec2 SizeDelta() const { return m_sizeDelta; }
  void SetSizeDelta(Vec2 sizeDelta);
  // Keeps the anchors and sets sizeDelta so that the size along x (axis 0) or y (1) is `size`.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in the object's own space: the pivot at (0, 0), canvas units. Kept until
  // something a rectangle depends on changes (see UiState.h).
  UiRect Rect() const;
  // The laid-out size (Rect().Size()).
  Vec2 Size() const;
  // The four corners in world space (screen pixels for a screen-space canvas): bottom-left,
  // top-left, top-right, bottom-right. Scale and rotation of the Transforms apply.
  void GetWorldCorners(Vec3 (&corners)[4]);
  // The bounding rectangle of the world corners, screen pixels (bottom-left origin).
  UiRect ScreenRect();
  // The same rectangle in the root canvas's units (its bottom-left corner at (0, 0)).
  UiRect CanvasRect();
  // Maps a screen point into the own rectangle's space (Rect()'s frame); false when the
  // Transform cannot be inverted there (a zero scale).
  bool ScreenToLocal(Vec2 screenPoint, Vec2& localPoint);

  // Writes the Transform's local x and y from the layout for this object, then for every
  // descendant with a rectangle transform, parents first. A rectangle whose Transform, parent
  // and layout inputs are as they were at its last layout is passed over.
  void UpdateLayout();

  // The rectangle of the object's parent in the parent's own space (see the header comment).
  UiRect ParentRect() const;

  void Reflect(FieldVisitor& v) override;

 private:
  friend class Canvas;
  // Takes a move of the Transform made elsewhere into the anchored position.
  void AbsorbTransform();
  // Writes the Transform's local x and y from the anchored position and the current parent.
  void ApplyToTransform();
  // Lays out the rectangles above this one, then this one, so that world values are current.
  void SyncChain();
  // Where the pivot goes for a zero anchored position, in the parent's space.
  Vec2 AnchorReference() const;
  Vec2 ComputeSize() const;
  // The layout pass over this rectangle and those below, for layout generation `generation`.
  void LayoutPass(std::uint64_t generation);

  Vec2 m_anchorMin{0.5f, 0.5f};
  Vec2 m_anchorMax{0.5f, 0.5f};
  Vec2 m_pivot{0.5f, 0.5f};
  Vec2 m_anchoredPosition{0.0f, 0.0f};
  Vec2 m_sizeDelta{100.0f, 100.0f};

  // What the Transform held when the two were last made to agree; a different version means
  // something else moved the Transform since.
  bool m_synced = false;
  std::uint64_t m_syncedVersion = 0;
  Vec2 m_syncedReference{0.0f, 0.0f};
  HandleBase m_syncedParent;

  // The layout generation and, for a root canvas, the chain version of the objects above it,
  // at the last layout of this rectangle.
  std::uint64_t m_laidOutGeneration = 0;
  std::uint64_t m_laidOutAbove = 0;
  bool m_laidOutAsRoot = false;
  // The kept rectangle and the layout generation it was worked out in (0: never).
  mutable UiRect m_rect;
  mutable std::uint64_t m_rectGeneration = 0;
};

}  // namespace engine

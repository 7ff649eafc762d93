#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Draw2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Texture;
class UiPainter;

// A vertex of UI geometry: the overlay's own vertex, so that mapped geometry goes into the
// overlay's batch as it is. Graphics build theirs in their own rectangle's space (canvas units,
// pivot at the origin) with texture coordinates (0, 0) at the bottom-left of the picture; they
// map them into the painter's target before they are painted.
using UiVertex = Vertex2D;

// How a painter's target sits over the UI's screen frame (bottom-left origin, texture v up): a
// scale per axis and, for a target with a top-left origin, a flip of y and of v.
struct UiTargetMap {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float screenHeight = 0.0f;  // the UI's screen height, pixels, about which a flip turns y
  bool flip = false;
  friend bool operator==(const UiTargetMap&, const UiTargetMap&) = default;
};

// Base of every visible widget: a colour and whether the pointer can hit it. A graphic adds a
// RectTransform to its object when created without one. It is drawn by the canvas above it and
// hit where its rectangle is (the graphic's own colour alpha does not matter for hitting; an
// invisible input area is a graphic with alpha 0).
class Graphic : public Component {
 public:
  Graphic() = default;

  Color GetColor() const { return m_color; }
  void SetColor(Color color) {
    m_color = color;
    m_geometryDirty = true;
  }
  bool RaycastTarget() const { return m_raycastTarget; }
  void SetRaycastTarget(bool value) { m_raycastTarget = value; }
  // A colour multiplied in when drawing (a button's pressed tint); not an editor field, and not
  // part of GetColor, which tweens read and write.
  Color Tint() const { return m_tint; }
  void SetTint(Color tint) { m_tint = tint; }

  // The object's rectangle transform (added when missing).
  RectTransform& GetRectTransform();
  // The nearest enabled canvas on the object or above it; null if none.
  Canvas* GetCanvas() const;

  // Whether `screenPoint` (pixels) falls on this graphic's rectangle.
  virtual bool HitTest(Vec2 screenPoint);
  // Appends triangles (three vertices each) in the own rectangle's space. The base fills the
  // rectangle with the colour.
  virtual void BuildGeometry(std::vector<UiVertex>& out);
  // The graphic keeps its geometry between frames: a paint rebuilds it only after a setter or
  // a load changed what it is built from, its rectangle changed, or GeometryStamp() differs;
  // and maps it to the target again only when a transform above it, the tint, the group alpha
  // or the target changed.
  // The picture the geometry samples; null for plain colour.
  virtual const Texture* MainTexture() const { return nullptr; }
  // Draws the graphic with its group alpha multiplied in: geometry mapped to the painter's
  // target and handed to `painter`.
  void Paint(UiPainter& painter, float groupAlpha);

  void Reflect(FieldVisitor& v) override;
  void OnCreated() override;

 protected:
  // Subclass setters call it when they change what BuildGeometry reads.
  void SetGeometryDirty() { m_geometryDirty = true; }
  // What else the geometry depends on that no setter sees (a text's scale on screen and its
  // font's atlas); a change rebuilds it. The base depends on nothing more.
  virtual std::uint64_t GeometryStamp() { return 0; }

 private:
  // Maps the own-space geometry into the target through the Transform chain and `map`,
  // multiplying the tint and the group alpha in.
  void MapToTarget(const UiTargetMap& map, float groupAlpha);

  Color m_color = Color::White();
  bool m_raycastTarget = true;
  Color m_tint = Color::White();

  // The kept geometry: own space, and as last mapped to the target, with what each was made from.
  std::vector<UiVertex> m_geometry;
  std::vector<UiVertex> m_mapped;
  bool m_geometryDirty = true;
  bool m_mappedValid = false;
  bool m_mappedVisible = false;  // some vertex is not fully transparent
  UiRect m_builtRect;
  std::uint64_t m_builtStamp = 0;
  std::uint64_t m_mappedChain = 0;
  Color m_mappedTint;
  float m_mappedAlpha = 0.0f;
  UiTargetMap m_mappedTarget;
};

}  // namespace engine

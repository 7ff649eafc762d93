#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;
class UiPainter;

// A vertex of UI geometry. Graphics build theirs in their own rectangle's space (canvas units,
// pivot at the origin); the UI system maps them to screen pixels before they are painted.
struct UiVertex {
  Vec2 position;
  Vec2 uv;  // texture coordinates, (0, 0) the bottom-left of the picture
  Color color;
};

// Base of every visible widget: a colour and whether the pointer can hit it. A graphic adds a
// RectTransform to its object when created without one. It is drawn by the canvas above it and
// hit where its rectangle is (the graphic's own colour alpha does not matter for hitting; an
// invisible input area is a graphic with alpha 0).
class Graphic : public Component {
 public:
  Graphic() = default;

  Color GetColor() const { return m_color; }
  void SetColor(Color color) { m_color = color; }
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
  // The picture the geometry samples; null for plain colour.
  virtual const Texture* MainTexture() const { return nullptr; }
  // Draws the graphic with its group alpha multiplied in: geometry mapped to screen pixels and
  // handed to `painter`.
  virtual void Paint(UiPainter& painter, float groupAlpha);

  void Reflect(FieldVisitor& v) override;
  void OnCreated() override;

 protected:
  // Maps own-space vertices to screen pixels through the Transform chain, multiplying the tint
  // and the group alpha in.
  void MapToScreen(std::span<UiVertex> vertices, float groupAlpha);

 private:
  Color m_color = Color::White();
  bool m_raycastTarget = true;
  Color m_tint = Color::White();
};

}  // namespace engine

#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

// A picture (or a plain colour without one) stretched over the rectangle, optionally filled only
// in part: a bar that grows from one edge, or a pie that grows around the centre. Documents name
// the kind "UiImage", apart from the renderer's pixel buffer Image.
class UiImage final : public Graphic {
 public:
  enum class Type : std::int32_t { Simple = 0, Filled = 1 };
  enum class FillMethod : std::int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };

  UiImage() = default;

  const Sprite& GetSprite() const { return m_sprite; }
  void SetSprite(Sprite&& sprite) {
    m_sprite = std::move(sprite);
    SetGeometryDirty();
  }
  // Copies into the sprite it has, so swapping among kept sprites reuses its storage.
  void SetSprite(const Sprite& sprite) {
    m_sprite = sprite;
    SetGeometryDirty();
  }
  Type GetType() const { return m_type; }
  void SetType(Type type) {
    m_type = type;
    SetGeometryDirty();
  }
  FillMethod GetFillMethod() const { return m_fillMethod; }
  void SetFillMethod(FillMethod method) {
    m_fillMethod = method;
    SetGeometryDirty();
  }
  // Where a fill starts. Horizontal: 0 the left edge, 1 the right; Vertical: 0 the bottom, 1 the
  // top; Radial360: the edge midpoint the pie starts from, 0 bottom, 1 right, 2 top, 3 left,
  // turning clockwise or not. Out-of-range origins are taken as 0.
  int FillOrigin() const { return m_fillOrigin; }
  void SetFillOrigin(int origin) {
    m_fillOrigin = origin;
    SetGeometryDirty();
  }
  bool FillClockwise() const { return m_fillClockwise; }
  void SetFillClockwise(bool clockwise) {
    m_fillClockwise = clockwise;
    SetGeometryDirty();
  }
  // The shown part of a filled image, 0..1 (clamped; a value that is not a number counts as 0).
  float FillAmount() const { return m_fillAmount; }
  void SetFillAmount(float amount);

  // Sizes the rectangle (sizeDelta) to the sprite's pixel size; nothing without a sprite.
  void SetNativeSize();

  // The rectangle, or for a filled image the filled part of it (a pie as a fan of triangles),
  // with texture coordinates following the sprite.
  void BuildGeometry(std::vector<UiVertex>& out) override;
  const Texture* MainTexture() const override { return m_sprite.GetTexture(); }

  void Reflect(FieldVisitor& v) override;

 private:
  Sprite m_sprite;
  Type m_type = Type::Simple;
  FillMethod m_fillMethod = FillMethod::Horizontal;
  std::int32_t m_fillOrigin = 0;
  bool m_fillClockwise = true;
  float m_fillAmount = 1.0f;
};

}  // namespace engine

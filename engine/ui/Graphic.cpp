#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace engine {

RectTransform& Graphic::GetRectTransform() {
  if (RectTransform* rect = Owner().GetComponent<RectTransform>()) return *rect;
  return Owner().AddComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
  return Canvas::FindCanvasAbove(Owner());
}

bool Graphic::HitTest(Vec2 screenPoint) {
  RectTransform& rect = GetRectTransform();
  Vec2 local;
  if (!rect.ScreenToLocal(screenPoint, local)) return false;
  return rect.Rect().Contains(local);
}

void Graphic::BuildGeometry(std::vector<UiVertex>& out) {
  const UiRect r = GetRectTransform().Rect();
  const Vec2 lo = r.Min();
  const Vec2 hi = r.Max();
  const UiVertex a{{lo.x, lo.y}, {0, 0}, m_color};
  const UiVertex b{{lo.x, hi.y}, {0, 1}, m_color};
  const UiVertex c{{hi.x, hi.y}, {1, 1}, m_color};
  const UiVertex d{{hi.x, lo.y}, {1, 0}, m_color};
  out.insert(out.end(), {a, b, c, a, c, d});
}

void Graphic::MapToTarget(const UiTargetMap& map, float groupAlpha) {
  // UI transforms are affine, so three mapped points give the whole map.
  const Transform& t = GetTransform();
  const Vec3 origin = t.TransformPoint({0, 0, 0});
  const Vec3 ex = t.TransformPoint({1, 0, 0}) - origin;
  const Vec3 ey = t.TransformPoint({0, 1, 0}) - origin;
  m_mapped.resize(m_geometry.size());
  m_mappedVisible = false;
  UiVertex* out = m_mapped.data();
  for (const UiVertex& v : m_geometry) {
    const float x = v.position.x;
    const float y = v.position.y;
    const Color c{v.color.r * m_tint.r, v.color.g * m_tint.g, v.color.b * m_tint.b,
                  v.color.a * m_tint.a * groupAlpha};
    m_mappedVisible = m_mappedVisible || c.a > 0.0f;
    // In the same order of operations as mapping in two steps, so the pixels do not move.
    const float screenX = origin.x + ex.x * x + ey.x * y;
    const float screenY = origin.y + ex.y * x + ey.y * y;
    *out++ = {{screenX * map.scaleX, (map.flip ? map.screenHeight - screenY : screenY) * map.scaleY},
              {v.uv.x, map.flip ? 1.0f - v.uv.y : v.uv.y},
              c};
  }
}

void Graphic::Paint(UiPainter& painter, float groupAlpha) {
  const UiRect rect = GetRectTransform().Rect();
  const std::uint64_t stamp = GeometryStamp();
  const bool rebuild = m_geometryDirty || stamp != m_builtStamp || rect.x != m_builtRect.x ||
                       rect.y != m_builtRect.y || rect.width != m_builtRect.width ||
                       rect.height != m_builtRect.height;
  if (rebuild) {
    m_geometry.clear();
    BuildGeometry(m_geometry);
    // Read again: building may itself change what the stamp covers (a glyph added to the atlas).
    m_builtStamp = GeometryStamp();
    m_builtRect = rect;
    m_geometryDirty = false;
    m_mappedValid = false;
  }
  if (m_geometry.empty()) return;
  const UiTargetMap target = painter.TargetMap();
  const std::uint64_t chain = GetTransform().ChainVersion();
  if (!m_mappedValid || chain != m_mappedChain || groupAlpha != m_mappedAlpha ||
      !(target == m_mappedTarget) || m_tint.r != m_mappedTint.r || m_tint.g != m_mappedTint.g ||
      m_tint.b != m_mappedTint.b || m_tint.a != m_mappedTint.a) {
    MapToTarget(target, groupAlpha);
    m_mappedValid = true;
    m_mappedChain = chain;
    m_mappedAlpha = groupAlpha;
    m_mappedTarget = target;
    m_mappedTint = m_tint;
  }
  // A fully transparent graphic (an invisible input area over the whole screen) shows nothing;
  // blending it would only cost a pass over every pixel it covers. It is still hit by the pointer.
  if (!m_mappedVisible) return;
  painter.DrawTriangles(m_mapped, MainTexture(), *this);
}

void Graphic::Reflect(FieldVisitor& v) {
  m_geometryDirty = true;  // a load writes the fields behind the setters' backs
  Field(v, "color", m_color);
  Field(v, "raycastTarget", m_raycastTarget);
}

void Graphic::OnCreated() {
  GetRectTransform();
}

}  // namespace engine

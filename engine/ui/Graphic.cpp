#include "engine/ui/Graphic.h"

#include <algorithm>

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

void Graphic::MapToScreen(std::span<UiVertex> vertices, float groupAlpha) {
  // UI transforms are affine, so three mapped points give the whole map.
  const Transform& t = GetTransform();
  const Vec3 origin = t.TransformPoint({0, 0, 0});
  const Vec3 ex = t.TransformPoint({1, 0, 0}) - origin;
  const Vec3 ey = t.TransformPoint({0, 1, 0}) - origin;
  for (UiVertex& v : vertices) {
    const float x = v.position.x;
    const float y = v.position.y;
    v.position = {origin.x + ex.x * x + ey.x * y, origin.y + ex.y * x + ey.y * y};
    v.color = {v.color.r * m_tint.r, v.color.g * m_tint.g, v.color.b * m_tint.b,
               v.color.a * m_tint.a * groupAlpha};
  }
}

void Graphic::Paint(UiPainter& painter, float groupAlpha) {
  static std::vector<UiVertex> scratch;  // main thread only; reused to spare allocations
  scratch.clear();
  BuildGeometry(scratch);
  if (scratch.empty()) return;
  MapToScreen(scratch, groupAlpha);
  // A fully transparent graphic (an invisible input area over the whole screen) shows nothing;
  // blending it would only cost a pass over every pixel it covers. It is still hit by the pointer.
  if (std::all_of(scratch.begin(), scratch.end(), [](const UiVertex& v) { return v.color.a <= 0.0f; }))
    return;
  painter.DrawTriangles(scratch, MainTexture(), *this);
}

void Graphic::Reflect(FieldVisitor& v) {
  Field(v, "color", m_color);
  Field(v, "raycastTarget", m_raycastTarget);
}

void Graphic::OnCreated() {
  GetRectTransform();
}

}  // namespace engine

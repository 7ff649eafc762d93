#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Maps a point of the rectangle to the sprite's texture coordinates.
struct UvMap {
  UiRect rect;
  Vec2 uvMin;
  Vec2 uvMax;
  Vec2 operator()(Vec2 p) const {
    const float fx = rect.width != 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
    const float fy = rect.height != 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
    return {uvMin.x + (uvMax.x - uvMin.x) * fx, uvMin.y + (uvMax.y - uvMin.y) * fy};
  }
};

void Quad(std::vector<UiVertex>& out, Vec2 lo, Vec2 hi, const UvMap& uv, Color color) {
  const UiVertex a{{lo.x, lo.y}, uv({lo.x, lo.y}), color};
  const UiVertex b{{lo.x, hi.y}, uv({lo.x, hi.y}), color};
  const UiVertex c{{hi.x, hi.y}, uv({hi.x, hi.y}), color};
  const UiVertex d{{hi.x, lo.y}, uv({hi.x, lo.y}), color};
  out.insert(out.end(), {a, b, c, a, c, d});
}

// Where a ray from the centre of `r` at `degrees` (0 = right, counter-clockwise) leaves it.
Vec2 EdgePoint(const UiRect& r, float degrees) {
  const float radians = degrees * math::Deg2Rad;
  const float dx = std::cos(radians);
  const float dy = std::sin(radians);
  const float hx = r.width * 0.5f;
  const float hy = r.height * 0.5f;
  float t = std::numeric_limits<float>::max();
  if (std::fabs(dx) > 1e-6f) t = std::min(t, hx / std::fabs(dx));
  if (std::fabs(dy) > 1e-6f) t = std::min(t, hy / std::fabs(dy));
  const Vec2 c = r.Center();
  return {c.x + dx * t, c.y + dy * t};
}

// Degrees from the positive x axis, counter-clockwise, in [0, 360).
float Wrap(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  return d < 0.0f ? d + 360.0f : d;
}

void RadialFan(std::vector<UiVertex>& out, const UiRect& r, int origin, bool clockwise, float amount,
               const UvMap& uv, Color color) {
  static constexpr float OriginAngles[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
  const float start = OriginAngles[origin];
  const float sweep = amount * 360.0f;
  const float direction = clockwise ? -1.0f : 1.0f;

  // The outline of the pie along the rectangle's edge: the start point, the corners inside the
  // sweep in the order it meets them, and the end point.
  struct Corner {
    float along = 0.0f;
    Vec2 point;
  };
  const Vec2 c = r.Center();
  Corner corners[4];
  int cornerCount = 0;
  for (const Vec2 p : {r.Min(), Vec2{r.x, r.y + r.height}, r.Max(), Vec2{r.x + r.width, r.y}}) {
    const float angle = std::atan2(p.y - c.y, p.x - c.x) * math::Rad2Deg;
    const float along = Wrap((angle - start) * direction);
    if (along > 0.0f && along < sweep) corners[cornerCount++] = {along, p};
  }
  // At most four: an insertion sort (std::sort over a four-element array trips a bounds warning).
  for (int i = 1; i < cornerCount; ++i) {
    for (int j = i; j > 0 && corners[j].along < corners[j - 1].along; --j)
      std::swap(corners[j], corners[j - 1]);
  }

  Vec2 outline[6];
  int count = 0;
  outline[count++] = EdgePoint(r, start);
  for (int i = 0; i < cornerCount; ++i) outline[count++] = corners[i].point;
  outline[count++] = EdgePoint(r, start + direction * sweep);

  const UiVertex centre{c, uv(c), color};
  for (int i = 0; i + 1 < count; ++i) {
    out.push_back(centre);
    out.push_back({outline[i], uv(outline[i]), color});
    out.push_back({outline[i + 1], uv(outline[i + 1]), color});
  }
}

}  // namespace

void UiImage::SetFillAmount(float amount) {
  m_fillAmount = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
  SetGeometryDirty();
}

void UiImage::SetNativeSize() {
  if (m_sprite.IsEmpty()) return;
  const Vec2 size = m_sprite.NativeSize();
  if (size.x <= 0.0f || size.y <= 0.0f) return;  // unreadable picture: logged by the loader
  RectTransform& rect = GetRectTransform();
  // A stretched rectangle cannot take a size of its own; it keeps its anchors and gets the size.
  rect.SetSizeWithCurrentAnchors(0, size.x);
  rect.SetSizeWithCurrentAnchors(1, size.y);
}

void UiImage::BuildGeometry(std::vector<UiVertex>& out) {
  const UiRect r = GetRectTransform().Rect();
  UvMap uv{r, {0, 0}, {1, 1}};
  m_sprite.UvRange(uv.uvMin, uv.uvMax);
  const Color color = GetColor();
  if (m_type != Type::Filled) {
    Quad(out, r.Min(), r.Max(), uv, color);
    return;
  }
  const float amount = m_fillAmount;
  if (amount <= 0.0f) return;
  switch (m_fillMethod) {
    case FillMethod::Horizontal: {
      Vec2 lo = r.Min();
      Vec2 hi = r.Max();
      if (m_fillOrigin == 1) {
        lo.x = hi.x - r.width * amount;
      } else {
        hi.x = lo.x + r.width * amount;
      }
      Quad(out, lo, hi, uv, color);
      break;
    }
    case FillMethod::Vertical: {
      Vec2 lo = r.Min();
      Vec2 hi = r.Max();
      if (m_fillOrigin == 1) {
        lo.y = hi.y - r.height * amount;
      } else {
        hi.y = lo.y + r.height * amount;
      }
      Quad(out, lo, hi, uv, color);
      break;
    }
    case FillMethod::Radial360:
    default: {
      if (amount >= 1.0f) {
        Quad(out, r.Min(), r.Max(), uv, color);
        break;
      }
      const int origin = m_fillOrigin >= 0 && m_fillOrigin < 4 ? m_fillOrigin : 0;
      RadialFan(out, r, origin, m_fillClockwise, amount, uv, color);
      break;
    }
  }
}

void UiImage::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  Field(v, "sprite", m_sprite);
  Field(v, "type", m_type);
  Field(v, "fillMethod", m_fillMethod);
  Field(v, "fillOrigin", m_fillOrigin);
  Field(v, "fillClockwise", m_fillClockwise);
  Field(v, "fillAmount", m_fillAmount);
  SetFillAmount(m_fillAmount);
  if (m_type != Type::Filled) m_type = Type::Simple;
  if (m_fillMethod != FillMethod::Vertical && m_fillMethod != FillMethod::Radial360) {
    m_fillMethod = FillMethod::Horizontal;
  }
}

}  // namespace engine

/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle
 * rectangle. Setters, pointer input and enabling all end in Set, which clamps, stores, redraws and
 * then notifies if asked. A press or drag becomes a fraction of the area's length, then a value.
 * Loading writes the fields directly, so the visuals catch up when the component is enabled.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

bool Horizontal(Slider::Direction d) {
  return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft;
}
bool Reversed(Slider::Direction d) {
  return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}

RectTransform* ParentRectOf(const RectTransform* rect) {
  if (rect == nullptr) return nullptr;
  const SceneObject* parent = rect->Owner().Parent();
  return parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

float Slider::ClampValue(float value) const {
  // The limits may be given in either order, so they are sorted before clamping. With whole
  // numbers and a range of 0 to 2.5, 2.5 rounds to 3 and the last clamp returns 2.5.
  const float lo = std::min(m_minValue, m_maxValue);
  const float hi = std::max(m_minValue, m_maxValue);
  value = math::Clamp(value, lo, hi);
  if (m_wholeNumbers) value = std::round(value);
  // Rounding may step past an end that is not whole itself.
  return math::Clamp(value, lo, hi);
}

void Slider::Set(float value, bool notify) {
  if (std::isnan(value)) return;
  const float clamped = ClampValue(value);
  const bool changed = clamped != m_value;
  m_value = clamped;
  // Runs even when the value is unchanged, since a new limit alone moves the fraction. It comes
  // before the callback, so listeners find value and visuals already in step.
  UpdateVisuals();
  if (changed && notify) m_onValueChanged.Invoke(m_value);
}

void Slider::SetValue(float value) {
  Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Slider::SetMinValue(float value) {
  if (std::isnan(value)) return;
  m_minValue = value;
  // Setting the value again pulls it into the new range; listeners hear of it only if that changes
  // it.
  Set(m_value, true);
}

void Slider::SetMaxValue(float value) {
  if (std::isnan(value)) return;
  m_maxValue = value;
  Set(m_value, true);
}

void Slider::SetWholeNumbers(bool value) {
  m_wholeNumbers = value;
  Set(m_value, true);
}

float Slider::NormalizedValue() const {
  const float range = m_maxValue - m_minValue;
  // An empty or non-finite range would make the division meaningless, so it counts as fraction 0.
  // A reversed range still works: both differences are negative.
  if (range == 0.0f || !std::isfinite(range)) return 0.0f;
  return math::Clamp01((m_value - m_minValue) / range);
}

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) return;
  Set(math::LerpUnclamped(m_minValue, m_maxValue, math::Clamp01(fraction)), true);
}

void Slider::SetDirection(Direction direction) {
  m_direction = direction;
  UpdateVisuals();
}

void Slider::SetFillRect(Handle<RectTransform> rect) {
  m_fillRect = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(Handle<RectTransform> rect) {
  m_handleRect = rect;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float f = NormalizedValue();
  const int axis = Horizontal(m_direction) ? 0 : 1;
  const bool reversed = Reversed(m_direction);
  if (RectTransform* fill = m_fillRect.Get()) {
    Vec2 lo{0, 0};
    Vec2 hi{1, 1};
    // At fraction 0.25, left to right fills anchors 0 to 0.25, while right to left fills 0.75 to
    // 1.
    if (reversed) {
      (axis == 0 ? lo.x : lo.y) = 1.0f - f;
    } else {
      (axis == 0 ? hi.x : hi.y) = f;
    }
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = m_handleRect.Get()) {
    const float at = reversed ? 1.0f - f : f;
    Vec2 lo{0, 0};
    Vec2 hi{1, 1};
    (axis == 0 ? lo.x : lo.y) = at;
    (axis == 0 ? hi.x : hi.y) = at;
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

void Slider::SetFromPointer(Vec2 screenPoint) {
  // The area the value spans: the handle's or the fill's parent rectangle, else the slider's own.
  RectTransform* area = ParentRectOf(m_handleRect.Get());
  if (area == nullptr) area = ParentRectOf(m_fillRect.Get());
  if (area == nullptr) area = Owner().GetComponent<RectTransform>();
  if (area == nullptr) return;
  Vec2 local;
  if (!area->ScreenToLocal(screenPoint, local)) return;
  const UiRect r = area->Rect();
  const int axis = Horizontal(m_direction) ? 0 : 1;
  const float length = axis == 0 ? r.width : r.height;
  if (length <= 0.0f) return;
  // The rectangle's origin depends on its pivot, so it is subtracted first: width 200 with a
  // centred pivot starts at -100, and local x 50 gives 150 / 200 = 0.75.
  float f = ((axis == 0 ? local.x - r.x : local.y - r.y)) / length;
  f = math::Clamp01(f);
  if (Reversed(m_direction)) f = 1.0f - f;
  SetNormalizedValue(f);
}

bool Slider::HandlesPointerEvent(PointerEventType type) const {
  // True even when not interactable, so a disabled slider still stops the event from bubbling to a
  // parent.
  return type == PointerEventType::PointerDown || type == PointerEventType::Drag;
}

void Slider::OnPointerEvent(PointerEventType type, PointerEventData& data) {
  if (!m_interactable || !CanvasGroup::Combined(Owner()).interactable) return;
  if (type == PointerEventType::PointerDown || type == PointerEventType::Drag) SetFromPointer(data.position);
}

void Slider::Reflect(FieldVisitor& v) {
  Field(v, "minValue", m_minValue);
  Field(v, "maxValue", m_maxValue);
  Field(v, "wholeNumbers", m_wholeNumbers);
  Field(v, "value", m_value);
  Field(v, "direction", m_direction);
  Field(v, "interactable", m_interactable);
  Field(v, "fillRect", m_fillRect);
  Field(v, "handleRect", m_handleRect);
  // The limits are repaired before the value, which falls back to the minimum and is then clamped
  // between them.
  if (std::isnan(m_minValue)) m_minValue = 0.0f;
  if (std::isnan(m_maxValue)) m_maxValue = 1.0f;
  if (std::isnan(m_value)) m_value = m_minValue;
  m_value = ClampValue(m_value);
  const auto d = static_cast<std::int32_t>(m_direction);
  if (d < 0 || d > 3) m_direction = Direction::LeftToRight;
}

void Slider::OnEnabled() {
  Set(m_value, false);
}

}  // namespace engine

#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A value between a minimum and a maximum, shown by a fill rectangle that grows from one edge
// and a handle at the value. The fill's anchors span from the start edge to the value; the
// handle's anchors sit at the value. Pressing or dragging over the slider (when interactable)
// moves the value to the pointer.
class Slider final : public Component, public PointerHandler {
 public:
  enum class Direction : std::int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Slider() = default;

  float MinValue() const { return m_minValue; }
  void SetMinValue(float value);
  float MaxValue() const { return m_maxValue; }
  void SetMaxValue(float value);
  bool WholeNumbers() const { return m_wholeNumbers; }
  void SetWholeNumbers(bool value);
  // The value, always within [min, max] (whichever of the two is smaller being the lower end),
  // rounded with whole numbers.
  float Value() const { return m_value; }
  // Clamps (and rounds) `value`, updates the fill and handle, and tells the listeners when the
  // value changed. A value that is not a number is ignored.
  void SetValue(float value);
  // The same without telling the listeners.
  void SetValueWithoutNotify(float value);
  // The value as a fraction of the way from min to max; 0 when they are equal.
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);

  Direction GetDirection() const { return m_direction; }
  void SetDirection(Direction direction);
  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool value) { m_interactable = value; }

  // The rectangle that shows the filled part, and the handle; either may be empty.
  Handle<RectTransform> FillRect() const { return m_fillRect; }
  void SetFillRect(Handle<RectTransform> rect);
  Handle<RectTransform> HandleRect() const { return m_handleRect; }
  void SetHandleRect(Handle<RectTransform> rect);

  // Called with the new value after every change through SetValue or the pointer.
  CallbackList<float>& OnValueChanged() { return m_onValueChanged; }

  // Puts the fill's and the handle's anchors at the current value.
  void UpdateVisuals();

  bool HandlesPointerEvent(PointerEventType type) const override;
  void OnPointerEvent(PointerEventType type, PointerEventData& data) override;

  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;

 private:
  float ClampValue(float value) const;
  void Set(float value, bool notify);
  // Moves the value to where `screenPoint` lies along the fill's (or the slider's) rectangle.
  void SetFromPointer(Vec2 screenPoint);

  float m_minValue = 0.0f;
  float m_maxValue = 1.0f;
  float m_value = 0.0f;
  bool m_wholeNumbers = false;
  Direction m_direction = Direction::LeftToRight;
  bool m_interactable = true;
  Handle<RectTransform> m_fillRect;
  Handle<RectTransform> m_handleRect;
  CallbackList<float> m_onValueChanged;
};

}  // namespace engine

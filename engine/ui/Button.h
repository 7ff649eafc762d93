#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// A pressable widget. A click is a press and a release over the same button (the release may
// come in a later frame, the pointer having left and come back); the click listeners then run
// in the order added. A button that is not interactable, or under a canvas group that is not,
// still catches the pointer but does nothing. With the colour tint transition the target graphic
// shows the normal, pressed or disabled colour.
class Button final : public Component, public PointerHandler {
 public:
  enum class Transition : std::int32_t { None = 0, ColorTint = 1 };

  Button() = default;

  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool value);
  // Interactable itself and under no group that forbids it.
  bool IsInteractableNow() const;

  // Listeners of the click.
  CallbackList<>& OnClick() { return m_onClick; }
  // Runs the click listeners as a click would (when interactable).
  void Press();

  Transition GetTransition() const { return m_transition; }
  void SetTransition(Transition transition) { m_transition = transition; }
  Handle<Graphic> TargetGraphic() const { return m_targetGraphic; }
  void SetTargetGraphic(Handle<Graphic> graphic) { m_targetGraphic = graphic; }
  Color NormalColor() const { return m_normalColor; }
  void SetNormalColor(Color color) { m_normalColor = color; }
  Color PressedColor() const { return m_pressedColor; }
  void SetPressedColor(Color color) { m_pressedColor = color; }
  Color DisabledColor() const { return m_disabledColor; }
  void SetDisabledColor(Color color) { m_disabledColor = color; }
  // Held down on this button now.
  bool IsPressed() const { return m_pressed; }

  bool HandlesPointerEvent(PointerEventType type) const override;
  void OnPointerEvent(PointerEventType type, PointerEventData& data) override;

  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void ApplyTint();

  bool m_interactable = true;
  Transition m_transition = Transition::None;
  Handle<Graphic> m_targetGraphic;
  Color m_normalColor = Color::White();
  Color m_pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color m_disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool m_pressed = false;
  CallbackList<> m_onClick;
};

}  // namespace engine

/*
 * Turns pointer events into click callbacks and a tint on the target graphic. Pointer down and up
 * set and clear the pressed flag, and a click goes through Press, which tests the button's state
 * again before it invokes the listeners. ApplyTint works the colour out afresh from the current
 * flags, so the flag must be set before it is called.
 */
#include "engine/ui/Button.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::SetInteractable(bool value) {
  m_interactable = value;
  // Otherwise a button made interactable again while still held would show the pressed colour.
  if (!value) m_pressed = false;
  ApplyTint();
}

bool Button::IsInteractableNow() const {
  return m_interactable && CanvasGroup::Combined(Owner()).interactable;
}

void Button::Press() {
  // The button may have been disabled since the pointer went down, so the press alone doesn't
  // entitle it to a click.
  if (!IsActiveAndEnabled() || !IsInteractableNow()) return;
  m_onClick.Invoke();
}

bool Button::HandlesPointerEvent(PointerEventType type) const {
  return type == PointerEventType::PointerDown || type == PointerEventType::PointerUp ||
         type == PointerEventType::PointerClick;
}

void Button::OnPointerEvent(PointerEventType type, PointerEventData& /*data*/) {
  switch (type) {
    case PointerEventType::PointerDown:
      m_pressed = IsInteractableNow();
      ApplyTint();
      break;
    case PointerEventType::PointerUp:
      m_pressed = false;
      ApplyTint();
      break;
    case PointerEventType::PointerClick:
      Press();
      break;
    case PointerEventType::Drag:
      break;
  }
}

void Button::ApplyTint() {
  if (m_transition != Transition::ColorTint) return;
  Graphic* graphic = m_targetGraphic.Get();
  if (graphic == nullptr) return;
  // Not being interactable outranks being pressed.
  const Color tint = !IsInteractableNow() ? m_disabledColor : (m_pressed ? m_pressedColor : m_normalColor);
  graphic->SetTint(tint);
}

void Button::Reflect(FieldVisitor& v) {
  Field(v, "interactable", m_interactable);
  Field(v, "transition", m_transition);
  Field(v, "targetGraphic", m_targetGraphic);
  Field(v, "normalColor", m_normalColor);
  Field(v, "pressedColor", m_pressedColor);
  Field(v, "disabledColor", m_disabledColor);
  // Runs after the load: a stored value of 2, say, becomes None.
  if (m_transition != Transition::ColorTint) m_transition = Transition::None;
}

void Button::OnEnabled() {
  m_pressed = false;
  ApplyTint();
}

void Button::OnDisabled() {
  m_pressed = false;
  if (m_transition == Transition::ColorTint) {
    if (Graphic* graphic = m_targetGraphic.Get()) graphic->SetTint(Color::White());
  }
}

}  // namespace engine

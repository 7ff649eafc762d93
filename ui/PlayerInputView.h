#pragma once

#include "engine/scene/Handle.h"
#include "ui/UiForm.h"

namespace engine {
class EventTrigger;
struct PointerEventData;
}  // namespace engine

namespace Brindle {

// The input layer of a run ("Root/PlayerInputView" in the group "Root", opened by the player):
// an event-trigger area over the whole play area that tracks whether a finger is pressed on it,
// reports horizontal drags to the player once per fixed step, and on release stops the player's
// lateral drift through its move controller. A steering key let go does the same as a finger
// lifted. The steering itself is the move controller's, which reads the pointer on its own.
// Pointer positions are screen pixels. Main thread only.
class PlayerInputView : public UiForm {
 public:
  PlayerInputView();
  ~PlayerInputView() override;

  // Master switch of the drag reports; nothing in the game clears it.
  bool m_isCanMove = true;

  // Editor field: the event trigger of the input area.
  void Reflect(engine::FieldVisitor& v) override;

  // Adds the press and release entries to the input area's trigger (once, at creation).
  void SetInput();
  // A finger pressed on the area: drags are measured from here.
  void OnPointerDownDelegate(engine::PointerEventData& data);
  // The finger was lifted: no more reports, and the player's lateral velocity stops.
  void OnPointerUpDelegate(engine::PointerEventData& data);
  // Reports the pointer's horizontal movement since the last press or report, times
  // HorizontalSpeed, to the player; nothing when it did not move.
  void MoveHorizontally();

  // Per frame while open: the base's update, and a steering key's release stops the drift as a
  // lifted finger does.
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnCreated() override;
  // Every fixed step while the form's object is active: one drag report while pressed.
  void FixedTick() override;

  bool IsMoving() const { return m_isMoving; }
  // The pointer x at the last press or report; 0 after a release.
  float ListTouchPoint() const { return listTouchPoint; }
  // The input area's trigger, or null. The form's object owns it.
  engine::EventTrigger* InputButton() const;

 private:
  void StopPlayerDrift() const;

  engine::Handle<engine::EventTrigger> m_inputButton;
  bool m_isMoving = false;
  float listTouchPoint = 0.0f;  // NOLINT(readability-identifier-naming): the game's own name
};

}  // namespace Brindle

/*
 * Turns presses on an input area into sideways movement of the player. A press, delivered by the
 * listeners added at creation, records a reference x and raises a flag. While the flag is up, a
 * fixed step sends the scaled distance from that reference and then moves the reference along. A
 * release lowers the flag and stops the drift, which the per-frame update also does for a steering
 * release.
 */
#include "ui/PlayerInputView.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventTrigger.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"

namespace Brindle {
namespace {

// Looked up afresh at each use, so no player pointer is held between steps; null without an entity
// manager or a player.
Entity_Player* CurrentPlayer() {
  const EntityManager* entities = EntityManager::Instance();
  return entities != nullptr ? entities->Player() : nullptr;
}

}  // namespace

PlayerInputView::PlayerInputView() = default;
PlayerInputView::~PlayerInputView() = default;

engine::EventTrigger* PlayerInputView::InputButton() const {
  return m_inputButton.Get();
}

void PlayerInputView::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "m_inputButton", m_inputButton);
}

void PlayerInputView::OnCreated() {
  UiForm::OnCreated();
  SetInput();
}

void PlayerInputView::SetInput() {
  engine::EventTrigger* trigger = m_inputButton.Get();
  if (trigger == nullptr) {
    engine::Log::Error("PlayerInputView: the form " + Owner().Name() +
                       " has no input area (m_inputButton); the finger is not tracked");
    return;
  }
  trigger->AddListener(engine::PointerEventType::PointerDown,
                       [this](engine::PointerEventData& data) { OnPointerDownDelegate(data); });
  trigger->AddListener(engine::PointerEventType::PointerUp,
                       [this](engine::PointerEventData& data) { OnPointerUpDelegate(data); });
}

void PlayerInputView::OnPointerDownDelegate(engine::PointerEventData& /*data*/) {
  m_isMoving = true;
  // Measuring starts here: from the 0 a release leaves behind, a press at x = 500 would count as a
  // 500 pixel drag.
  listTouchPoint = engine::Input::Position().x;
}

void PlayerInputView::OnPointerUpDelegate(engine::PointerEventData& /*data*/) {
  listTouchPoint = 0.0f;
  m_isMoving = false;
  StopPlayerDrift();
}

void PlayerInputView::StopPlayerDrift() const {
  Entity_Player* player = CurrentPlayer();
  if (player == nullptr) {
    engine::Log::Warning("PlayerInputView: a release with no player registered stops nothing");
    return;
  }
  player->moveController.StopHorizontalSpeed();
}

void PlayerInputView::FixedTick() {
  if (m_isMoving && m_isCanMove) MoveHorizontally();
}

void PlayerInputView::MoveHorizontally() {
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  if (!settings) return;
  const float x = engine::Input::Position().x;
  // With a reference of 300, the pointer at 320 and a HorizontalSpeed of 0.5, d is 10.
  const float d = (x - listTouchPoint) * settings->Game().HorizontalSpeed;
  // Moved before the player lookup, so distance covered while no player exists is dropped instead
  // of arriving later as one jump.
  listTouchPoint = x;
  if (d == 0.0f) return;
  if (Entity_Player* player = CurrentPlayer()) player->HorizontalMove({d, 0.0f, 0.0f});
}

void PlayerInputView::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  // A finger on the screen steers over the keys, so its own release is the one that counts.
  if (engine::Input::SteerReleasedThisFrame() && !engine::Input::IsHeld()) StopPlayerDrift();
}

}  // namespace Brindle

/*
 * Keeps the current game state and publishes an event when ChangeStage really alters it.
 */
#include "game/flow/GameMaster.h"

#include "game/flow/GameEvents.h"

namespace Brindle {

GameMaster::GameMaster() = default;
GameMaster::~GameMaster() = default;

void GameMaster::Init() {
  m_curGameState = EnumGameState::Wait;
}

void GameMaster::ChangeStage(EnumGameState newState) {
  if (newState == m_curGameState) return;
  // Stored before publishing, so a handler that reads CurGameState finds the new value.
  m_curGameState = newState;
  Kex::Publish<Kex::GameStateChangeEventArgs>();
}

}  // namespace Brindle

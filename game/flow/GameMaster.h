#pragma once

#include "framework/IManager.h"
#include "game/flow/EnumGameState.h"

namespace Brindle {

// Holds the one global game state and announces every change of it (GameStateChangeEventArgs,
// delivered on the bus's next update: the state itself changes at once).
class GameMaster : public TovikFrameWork::IManager<GameMaster> {
 public:
  // Created after the other managers, once the services they offer exist.
  static TovikFrameWork::ManagerPriority DeclaredPriority() { return TovikFrameWork::ManagerPriority(1); }

  GameMaster();
  ~GameMaster() override;

  EnumGameState CurGameState() const { return m_curGameState; }

  // Starts in Wait; fires nothing.
  void Init() override;
  // Sets the state and fires GameStateChangeEventArgs; the current state again does nothing.
  void ChangeStage(EnumGameState newState);

 private:
  EnumGameState m_curGameState = EnumGameState::Wait;
};

}  // namespace Brindle

#pragma once

#include "framework/IManager.h"

namespace Brindle {

// The global game state and the publication of game events.
// Created and ticked by the manager registry; its gameplay arrives with the rest of its subsystem.
class GameMaster : public TovikFrameWork::IManager<GameMaster> {
 public:
  // Created after the other managers, once the services they offer exist.
  static TovikFrameWork::ManagerPriority DeclaredPriority() { return TovikFrameWork::ManagerPriority(1); }

  GameMaster();
  ~GameMaster() override;
};

}  // namespace Brindle

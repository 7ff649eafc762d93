#pragma once

#include "game/entities/BaseController.h"

namespace Brindle {

// Moves one entity: keeps its body at a stored velocity, turns the player's dragging into
// lateral steering and carries entities toward targets. For now it behaves as BaseController
// does; the movement itself arrives with the player and humans work.
class MoveController : public BaseController {
 public:
  MoveController() = default;
  ~MoveController() override = default;
};

}  // namespace Brindle

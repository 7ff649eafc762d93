#include "game/flow/GameMaster.h"

namespace Brindle {

GameMaster::GameMaster() = default;
GameMaster::~GameMaster() = default;

}  // namespace Brindle

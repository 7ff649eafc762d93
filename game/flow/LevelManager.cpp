#include "game/flow/LevelManager.h"

namespace Brindle {

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

}  // namespace Brindle

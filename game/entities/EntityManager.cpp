#include "game/entities/EntityManager.h"

namespace Brindle {

EntityManager::EntityManager() = default;
EntityManager::~EntityManager() = default;

}  // namespace Brindle

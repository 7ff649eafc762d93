#include "game/effects/EffectManager.h"

namespace Brindle {

EffectManager::EffectManager() = default;
EffectManager::~EffectManager() = default;

}  // namespace Brindle

/*
 * Forwards both calls to the current EffectManager; when there is no manager they do nothing and
 * log nothing.
 */
#include "game/effects/EffectController.h"

#include "game/effects/EffectManager.h"

namespace Brindle {

void EffectController::Play(engine::SceneObject& go) {
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayParticleSystem(go);
}

void EffectController::Stop(engine::SceneObject& go) {
  if (EffectManager* effects = EffectManager::Instance()) effects->StopPlayParticleSystem(go);
}

}  // namespace Brindle

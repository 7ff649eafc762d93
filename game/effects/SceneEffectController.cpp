/*
 * Switches two scene effects on and off for callers that reach it through a static pointer, set on
 * start. Both effect calls pass their object to Play, which gathers the emitters below it and
 * switches them one by one.
 */
#include "game/effects/SceneEffectController.h"

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/visual/ParticleEmitter.h"

namespace Brindle {

void SceneEffectController::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "WinEffect", WinEffect);
  engine::Field(v, "SpeedUpEffect", SpeedUpEffect);
}

void SceneEffectController::OnStarted() {
  instance = this;
}

void SceneEffectController::OnDestroyed() {
  // A controller that a later one has replaced must not clear the newer one's pointer.
  if (instance == this) instance = nullptr;
}

void SceneEffectController::PlayWinEffect(bool isPlay) {
  Play(WinEffect.Get(), isPlay);
}

void SceneEffectController::PlaySpeedUpEffect(bool isPlay) {
  Play(SpeedUpEffect.Get(), isPlay);
}

void SceneEffectController::Play(engine::SceneObject* go, bool isPlay) {
  if (go == nullptr) return;
  std::vector<engine::ParticleEmitter*> emitters;
  go->GetComponentsInChildren(emitters);
  for (engine::ParticleEmitter* emitter : emitters) {
    if (isPlay) {
      emitter->Play(false);
    } else {
      emitter->Stop(false);
    }
  }
}

}  // namespace Brindle

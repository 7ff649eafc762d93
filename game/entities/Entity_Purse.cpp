#include "game/entities/Entity_Purse.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "framework/TimerManager.h"
#include "game/effects/EffectManager.h"

namespace Brindle {

void Entity_Purse::Death() {
  if (EffectManager* effects = EffectManager::Instance()) {
    effects->Play(GetTransform().Position(), BurstEffect, BurstRecoverTime);
  }
  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  if (timers == nullptr) {
    engine::Log::Error("Entity_Purse: no timer service; '" + Owner().Name() + "' hides at once");
    Owner().SetActive(false);
    return;
  }
  // The level (and the purse with it) may be torn down before the timer fires.
  const engine::Handle<engine::SceneObject> purse(&Owner());
  timers->Add(
      HideDelay,
      [purse] {
        if (engine::SceneObject* object = purse.Get()) object->SetActive(false);
      },
      false, 1);
}

}  // namespace Brindle

/*
 * Raises the finish event; a binding's handle is resolved only at its turn, so whatever earlier
 * bindings did is already visible.
 */
#include "framework/TweenFinishEvent.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

void TweenFinishBinding::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "action", action);
  engine::Field(v, "target", target);
  engine::Field(v, "tween", tween);
}

void TweenFinishEvent::Invoke() {
  // By index: a listener may change the bindings (a played tween's own finish rebinding them).
  for (std::size_t i = 0; i < Bindings.size(); ++i) {
    // A copy stays valid even if the call below grows or clears Bindings. A binding appended to a
    // list of one runs in this same loop as index 1.
    const TweenFinishBinding binding = Bindings[i];
    switch (binding.action) {
      case TweenFinishAction::Activate:
      case TweenFinishAction::Deactivate:
        if (engine::SceneObject* object = binding.target.Get()) {
          object->SetActive(binding.action == TweenFinishAction::Activate);
        }
        break;
      case TweenFinishAction::Play:
        // Step sets IsOver before raising the event, so a binding that plays its own tween
        // restarts it.
        if (TweenBase* t = binding.tween.Get()) t->Play();
        break;
      case TweenFinishAction::Stop:
        if (TweenBase* t = binding.tween.Get()) t->Stop();
        break;
    }
  }
  m_listeners.Invoke();
}

}  // namespace TovikFrameWork

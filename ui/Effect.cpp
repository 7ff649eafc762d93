/*
 * Builds two scale animations whose end runs one shared closure. The closure is made before the
 * tween starts and carries the guard and the callback along, so both animations apply the same
 * lock test.
 */
#include "ui/Effect.h"

#include "engine/scene/SceneObject.h"
#include "tween/TweenManager.h"
#include "ui/SafeButton.h"

namespace Brindle {

std::function<void()> Effect::Completion(engine::Transform& transform, std::function<void()> callback) {
  SafeButton* found = transform.Owner().GetComponent<SafeButton>();
  // Held by handle, because the guard can be destroyed while the animation is still running.
  return [hadSafeButton = found != nullptr, safeButton = engine::Handle<SafeButton>(found),
          callback = std::move(callback)] {
    if (hadSafeButton) {
      SafeButton* guard = safeButton.Get();
      // A guard destroyed meanwhile cannot hold a lock any more.
      if (guard != nullptr) {
        // When two presses overlap, the first to end takes the lock and the second returns here
        // without its callback.
        if (guard->isTouching) return;
        guard->touch();
      }
    }
    if (callback) callback();
  };
}

void Effect::rebound(engine::Transform& transform, std::function<void()> callback) {
  std::function<void()> completion = Completion(transform, std::move(callback));
  const engine::Vec3 scale = transform.LocalScale();
  tween::Sequence sequence = tween::NewSequence();
  // A scale of (2, 2, 1) shrinks to (1.9, 1.9, 1) and then settles at (1, 1, 1).
  sequence.Append(tween::ScaleTo(transform, {0.95f * scale.x, 0.95f * scale.y, scale.z}, 0.1f))
      .Append(tween::ScaleTo(transform, engine::Vec3::One(), 0.1f))
      .AppendCallback(std::move(completion));
  sequence.SetUpdate(true);
  sequence.SetTarget(transform.Owner());
}

void Effect::ReboundImmediate(engine::Transform& transform, std::function<void()> callback) {
  tween::PunchScale(transform, {-0.1f, -0.1f, -0.1f}, 0.2f, 1, 0.0f)
      .OnComplete(Completion(transform, std::move(callback)));
}

}  // namespace Brindle

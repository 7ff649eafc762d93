#pragma once

// Button press animations that run an action only when they end. With a SafeButton on the
// animated object, the action is judged when the animation ends: it runs, and locks the button,
// only when no earlier accepted press still holds the lock; otherwise the press is swallowed.

#include <functional>

namespace engine {
class Transform;
}

namespace Brindle {

class Effect {
 public:
  // Squashes x and y to 0.95 of the current scale over 0.1 s, then scales to (1, 1, 1) over
  // 0.1 s (the unit scale, not back to the scale it had), on unscaled time; then the completion
  // step with `callback` (may be empty).
  static void rebound(engine::Transform& transform, std::function<void()> callback);
  // A punch of the scale by (-0.1, -0.1, -0.1) over 0.2 s (one swing, no elasticity) on scaled
  // time; then the completion step with `callback` (may be empty).
  static void ReboundImmediate(engine::Transform& transform, std::function<void()> callback);

 private:
  // The completion step for an animation of `transform`'s object, judged against the SafeButton
  // found there when the animation began.
  static std::function<void()> Completion(engine::Transform& transform, std::function<void()> callback);
};

}  // namespace Brindle

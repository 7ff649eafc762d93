#pragma once

// Swallows repeated presses: once a press is accepted, further presses are refused for half a
// second of unscaled time. Effect's completion step consults it; see ButtonRebound.

#include "engine/scene/Component.h"

namespace Brindle {

class SafeButton : public engine::Component {
 public:
  // Seconds of unscaled time a press keeps the button locked.
  static constexpr float LockSeconds = 0.5f;

  // A press was accepted less than LockSeconds ago.
  bool isTouching = false;

  void Reflect(engine::FieldVisitor& visitor) override;

  // True when no accepted press is holding the lock.
  bool canTouch() const { return !isTouching; }
  // Accepts a press: locks, and unlocks LockSeconds of unscaled time later (a delayed call tied
  // to this component, so it dies with it).
  void touch();
};

}  // namespace Brindle

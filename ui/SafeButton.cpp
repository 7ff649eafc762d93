/*
 * Raises a flag on a press and lowers it through a delayed call that captures a handle instead of
 * a raw pointer.
 */
#include "ui/SafeButton.h"

#include "tween/TweenManager.h"

namespace Brindle {

void SafeButton::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "isTouching", isTouching);
}

void SafeButton::touch() {
  isTouching = true;
  tween::DelayedCall(
      LockSeconds,
      [self = engine::Handle<SafeButton>(this)] {
        if (self) self->isTouching = false;
      },
      true)
      .SetTarget(*this);
}

}  // namespace Brindle

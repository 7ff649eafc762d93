/*
 * Both press methods hand the same deferred action to Effect, holding this component by a handle,
 * so a button destroyed during its animation fires nothing.
 */
#include "ui/ButtonRebound.h"

#include "engine/scene/Handle.h"
#include "ui/Effect.h"

namespace Brindle {

void ButtonRebound::btnClick() {
  Effect::rebound(GetTransform(), [self = engine::Handle<ButtonRebound>(this)] {
    if (self) self->InvokeClick();
  });
}

void ButtonRebound::ClickQuickly() {
  Effect::ReboundImmediate(GetTransform(), [self = engine::Handle<ButtonRebound>(this)] {
    if (self) self->InvokeClick();
  });
}

void ButtonRebound::InvokeClick() {
  onClick.Invoke();
}

}  // namespace Brindle

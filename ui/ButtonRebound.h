#pragma once

// Plays a press animation on its own object and runs the button's real action, bound to
// onClick, when the animation ends (swallowed while a SafeButton on the object is locked). The
// object's button click listeners call btnClick or ClickQuickly.

#include "engine/scene/Component.h"
#include "engine/ui/CallbackList.h"

namespace Brindle {

class ButtonRebound : public engine::Component {
 public:
  // The button's action; empty until something is bound to it.
  engine::CallbackList<> onClick;

  // Effect::rebound on this object, then onClick.
  void btnClick();
  // Effect::ReboundImmediate on this object, then onClick.
  void ClickQuickly();

 private:
  void InvokeClick();
};

}  // namespace Brindle

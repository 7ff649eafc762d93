#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace Brindle {

// Hides its own object `inTime` seconds of scaled time after the object is shown. Each
// activation starts a fresh full wait; a deactivation abandons the wait.
class InactiveInTime : public engine::Component {
 public:
  float inTime = 0.0f;  // seconds

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnabled() override;

 private:
  engine::Routine HideAfterWait();
};

}  // namespace Brindle

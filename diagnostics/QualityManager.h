#pragma once

#include "engine/scene/Component.h"

namespace Brindle {

// A placeholder kind that scenes may carry; it does nothing at start or per frame.
class QualityManager : public engine::Component {
 public:
  void OnStarted() override {}
  void Tick() override {}
};

}  // namespace Brindle

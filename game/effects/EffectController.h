#pragma once

#include "engine/scene/Component.h"

namespace Brindle {

// Starts and stops every particle emitter under an object through the effect pool.
class EffectController : public engine::Component {
 public:
  // Starts every emitter on `go` and its active descendants, with their sub-emitters.
  void Play(engine::SceneObject& go);
  // Stops their emission; live particles fade out.
  void Stop(engine::SceneObject& go);
};

}  // namespace Brindle

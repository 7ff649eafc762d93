/*
 * Puts the three visual component kinds into ComponentRegistry under the names templates use, once
 * per process; a static flag turns later calls into no-ops.
 */
#include "engine/visual/VisualKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/visual/Animator.h"
#include "engine/visual/ParticleEmitter.h"
#include "engine/visual/TextLabel.h"

namespace engine {

void RegisterVisualComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter");
  ComponentRegistry::Register<TextLabel>("TextLabel");
}

}  // namespace engine

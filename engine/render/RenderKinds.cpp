/*
 * Registers four render component kinds by name, once per process: a static flag, set before the
 * first registration, makes every later call return at once.
 */
#include "engine/render/RenderKinds.h"

#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterRenderComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<DirectionalLight>("DirectionalLight");
  ComponentRegistry::Register<RenderSettings>("RenderSettings");
}

}  // namespace engine

/*
 * Supplies the direction of the scene's light from its object's transform. Construction and
 * destruction keep the render lists current, and the main light is looked up there on each call.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/render/RenderLists.h"
#include "engine/scene/SceneObject.h"

namespace engine {

DirectionalLight::DirectionalLight() {
  renderlists::AddCreated(this);
}

DirectionalLight::~DirectionalLight() {
  renderlists::RemoveCreated(this);
}

void DirectionalLight::Reflect(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "intensity", intensity);
}

Vec3 DirectionalLight::Direction() const {
  return GetTransform().Forward().Normalized();
}

DirectionalLight* DirectionalLight::Main() {
  return renderlists::FirstActive<DirectionalLight>();
}

}  // namespace engine

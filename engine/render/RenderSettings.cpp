/*
 * Lists each settings object from construction to destruction, enabled or not; Active looks for
 * the first active one at the time of the call.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderLists.h"

namespace engine {

RenderSettings::RenderSettings() {
  renderlists::AddCreated(this);
}

RenderSettings::~RenderSettings() {
  renderlists::RemoveCreated(this);
}

void RenderSettings::Reflect(FieldVisitor& v) {
  Field(v, "ambientColor", ambientColor);
  Field(v, "fog", fog);
  Field(v, "fogColor", fogColor);
  Field(v, "fogStart", fogStart);
  Field(v, "fogEnd", fogEnd);
}

RenderSettings* RenderSettings::Active() {
  return renderlists::FirstActive<RenderSettings>();
}

}  // namespace engine

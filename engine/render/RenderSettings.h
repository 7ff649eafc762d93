#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Ambient light and distance fog of the frame; the first active one in creation order is used,
// and without one the defaults below apply. Document fields: "ambientColor", "fog", "fogColor",
// "fogStart", "fogEnd" (linear fog, world units from the camera).
class RenderSettings : public Component {
 public:
  // The ambient light of a frame whose scenes have no settings.
  static constexpr Color DefaultAmbient{0.35f, 0.35f, 0.4f, 1.0f};

  Color ambientColor = DefaultAmbient;
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStart = 30.0f;
  float fogEnd = 120.0f;

  RenderSettings();
  ~RenderSettings() override;
  void Reflect(FieldVisitor& v) override;

  static RenderSettings* Active();
};

}  // namespace engine

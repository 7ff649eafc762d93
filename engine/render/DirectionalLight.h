#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// The scene's sun: light travels along its object's forward (+z) axis. Only the first active one
// is used. Document fields: "color", "intensity".
class DirectionalLight : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;

  DirectionalLight();
  ~DirectionalLight() override;
  void Reflect(FieldVisitor& v) override;

  // The direction light travels in world space (unit vector).
  Vec3 Direction() const;
  // The first active and enabled light in creation order, or null.
  static DirectionalLight* Main();
};

}  // namespace engine

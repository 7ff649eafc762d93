#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace Brindle {

// Holds a texture for a scene to look at; it does nothing with it.
class TextureLook : public engine::Component {
 public:
  // The texture's path (a PNG under the assets folder), as the editor set it.
  std::string Tex;

  void Reflect(engine::FieldVisitor& visitor) override { engine::Field(visitor, "Tex", Tex); }
};

}  // namespace Brindle

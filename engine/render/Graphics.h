#pragma once

#include "engine/core/Math.h"

namespace engine {

class Mesh;

// Immediate drawing inside a frame (post-render hooks): draws go out at once with the material
// made current by Material::SetPass and the camera that is rendering.
class Graphics {
 public:
  // Draws `mesh` at a world position and rotation (unit scale). Ignored (logged once) outside a
  // camera's rendering or before any SetPass; ignored without a renderer.
  static void DrawMeshNow(const Mesh& mesh, Vec3 position, Quat rotation);
};

}  // namespace engine

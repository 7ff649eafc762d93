#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;

// Makes the graphics on its object and below it hittable by the pointer; a graphic with no
// enabled raycaster on its object or above it is never hit. It usually sits on a canvas's object
// and then serves that canvas and the canvases nested in it.
//
// A raycast at a screen point finds the graphics whose rectangle holds the point and that are
// active and enabled raycast targets, visible (canvas group alpha above 0) and not under a group
// that lets raycasts through. The topmost is the one drawn last: the highest canvas in drawing
// order (Canvas.h), and within one canvas the last in hierarchy order.
class GraphicRaycaster final : public Component {
 public:
  GraphicRaycaster() = default;

  // Appends the hits at `screenPoint` (pixels) of the graphics this raycaster serves (those with
  // no nearer raycaster), topmost first.
  void Raycast(Vec2 screenPoint, std::vector<Graphic*>& hits);

  // The hits of every raycaster in the current world, topmost first.
  static void RaycastAll(Vec2 screenPoint, std::vector<Graphic*>& hits);
  // The topmost hit, or null.
  static Graphic* RaycastTopmost(Vec2 screenPoint);
};

}  // namespace engine

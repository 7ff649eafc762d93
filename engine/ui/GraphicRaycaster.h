#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;

// Makes the graphics of the canvas on its object hittable by the pointer. A canvas without one
// (on its own object or, for a nested canvas, on the sorting canvas it belongs to) is not hit.
//
// A raycast at a screen point finds the graphics whose rectangle holds the point and that are
// active and enabled raycast targets, visible (canvas group alpha above 0) and not under a group
// that lets raycasts through. The topmost is the one drawn last: the highest canvas in drawing
// order (Canvas.h), and within one canvas the last in hierarchy order.
class GraphicRaycaster final : public Component {
 public:
  GraphicRaycaster() = default;

  // Appends this raycaster's canvas's hits at `screenPoint` (pixels), topmost first.
  void Raycast(Vec2 screenPoint, std::vector<Graphic*>& hits);

  // The hits of every raycaster in the current world, topmost first.
  static void RaycastAll(Vec2 screenPoint, std::vector<Graphic*>& hits);
  // The topmost hit, or null.
  static Graphic* RaycastTopmost(Vec2 screenPoint);
};

}  // namespace engine

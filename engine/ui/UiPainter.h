#pragma once

#include <span>

#include "engine/ui/Graphic.h"

namespace engine {

// Where the UI draws to: the renderer's 2D overlay on screen, or a recorder in tests. Calls come
// in drawing order, back to front.
class UiPainter {
 public:
  virtual ~UiPainter() = default;
  // How the target sits over the UI's screen; the default is the screen itself.
  virtual UiTargetMap TargetMap() const { return {}; }
  // Triangles (three vertices each) in the target's pixels (by default screen pixels,
  // bottom-left origin), sampling `texture` (null: plain colour), for `source`.
  virtual void DrawTriangles(std::span<const UiVertex> vertices, const Texture* texture,
                             const Graphic& source) = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine {

class SceneObject;

// What happened to the primary pointer, as the UI hands it to widgets.
//   PointerDown: pressed over the widget. PointerUp: released, sent to the widget that took the
//   press wherever the pointer is now. PointerClick: released over the same widget that took the
//   press. Drag: the pointer moved while held, sent to the widget that took the press.
enum class PointerEventType : std::int32_t { PointerDown = 0, PointerUp = 1, PointerClick = 2, Drag = 3 };

// The pointer event a widget receives. Positions are screen pixels (bottom-left origin).
struct PointerEventData {
  Vec2 position;                       // where the pointer is
  Vec2 delta;                          // movement since the previous sample of this press (Drag), else zero
  Vec2 pressPosition;                  // where the current or last press began
  Handle<SceneObject> pressRaycast;    // the object of the graphic hit by the press
  Handle<SceneObject> currentRaycast;  // the object of the graphic under the pointer now
};

// Implemented by components that take pointer events (buttons, sliders, event triggers). An
// event goes to the topmost graphic under the pointer and bubbles up the hierarchy to the nearest
// active and enabled component whose HandlesPointerEvent is true for it; only that one gets it.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Whether this component takes events of `type` (and so stops their bubbling).
  virtual bool HandlesPointerEvent(PointerEventType type) const = 0;
  virtual void OnPointerEvent(PointerEventType type, PointerEventData& data) = 0;
};

}  // namespace engine

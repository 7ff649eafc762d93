#pragma once

#include <span>

#include "engine/input/Input.h"
#include "engine/render/Draw2D.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Component;
class UiPainter;

// Drives the UI for the world: at the start of every frame (after InputSystem, so add it after
// that) it lays out every canvas and dispatches the frame's pointer samples to the widgets; in the
// renderer's overlay step (it registers itself as a canvas-layer overlay drawer while it lives)
// it lays out again and draws every canvas in drawing order. The world does not own the system.
// A layout pass or a draw list that nothing changed since is not worked out again (UiState.h).
//
// Dispatch of one press: the down goes to the topmost graphic under the pointer and bubbles to
// the nearest handler of PointerDown above it; moves while held go as Drag to the nearest Drag
// handler above the pressed graphic; the release goes as PointerUp to the nearest PointerUp
// handler above the pressed graphic wherever the pointer is now, and as PointerClick to the nearest click
// handler above the pressed graphic when the release is over a graphic with that same click handler. A
// handler destroyed meanwhile gets nothing.
class UiSystem final : public WorldSystem, public OverlayDrawer {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void BeginFrame() override;
  // The overlay step: draws every canvas through `draw` (pixels, top-left origin), mapping the
  // UI's screen frame (Input's screen size, bottom-left origin) onto the target.
  Layer OverlayLayer() const override { return Layer::Canvas; }
  void DrawOverlay(Draw2D& draw) override;

  // Dispatches pointer samples (BeginFrame passes Input's samples of the frame).
  void Dispatch(std::span<const PointerSample> samples);
  // Lays out and draws every canvas of the current world into `painter`, back to front.
  static void Paint(UiPainter& painter);

  // Whether the overlay step draws the canvases (it does by default).
  void SetDrawing(bool enabled) { m_drawing = enabled; }

 private:
  void Down(Vec2 position);
  void Move(Vec2 position);
  void Up(Vec2 position);

  bool m_drawing = true;
  bool m_pressed = false;
  PointerEventData m_data;
  Handle<Component> m_downHandler;
  Handle<Component> m_clickHandler;
  Handle<Component> m_dragHandler;
  Handle<Component> m_upHandler;
};

}  // namespace engine

#pragma once

#include <span>

#include "engine/input/Input.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Component;
class UiPainter;

// Drives the UI for the world: at the start of every frame (after InputSystem, so add it after
// that) it lays out every canvas and dispatches the frame's pointer samples to the widgets; in the
// render phase it lays out again and draws every canvas, in drawing order, through the
// renderer's 2D overlay. The world does not own the system.
//
// Dispatch of one press: the down goes to the topmost graphic under the pointer and bubbles to
// the nearest handler of PointerDown above it; moves while held go as Drag to the nearest Drag
// handler above the pressed graphic; the release goes as PointerUp to the handler that took the
// down (or, without one, to the nearest PointerUp handler above the pressed graphic), and as
// PointerClick to the nearest click handler above the pressed graphic when the release is over a
// graphic with that same click handler. A handler destroyed meanwhile gets nothing.
class UiSystem final : public WorldSystem {
 public:
  UiSystem() = default;
  ~UiSystem() override = default;

  void BeginFrame() override;
  void Render() override;

  // Dispatches pointer samples (BeginFrame passes Input's samples of the frame).
  void Dispatch(std::span<const PointerSample> samples);
  // Lays out and draws every canvas of the current world into `painter`, back to front.
  static void Paint(UiPainter& painter);

  // Whether drawing in Render is on (it is by default; headless runs without frames turn it off).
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

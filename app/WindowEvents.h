#pragma once

#include <cstdint>
#include <vector>

#include "appfw/base/FocusPause.h"
#include "engine/core/Math.h"
#include "engine/platform/EventPump.h"

namespace Brindle {

// Hands the window's events on, once per frame before the frame runs: a quit ends the loop, a new
// drawable size goes to the input, pointer events go to the input (turned to its bottom-left
// origin), focus, minimise and background changes go to the pause. Neither the pump nor the
// pause is owned.
class WindowEvents {
 public:
  WindowEvents(engine::EventPump& pump, appfw::FocusPause& pause);

  // Takes the pending events; false once the window was closed or the system asks to quit.
  bool Pump();
  // The drawable height in pixels, to turn top-left pointer positions over; resize events keep
  // it up to date.
  void SetDrawableHeight(int heightPixels) { m_height = heightPixels; }
  // Whether the window asked to be drawn again since the last call (it was uncovered); the loop
  // redraws the still picture of a paused game with it.
  bool TakeExposed() {
    const bool exposed = m_exposed;
    m_exposed = false;
    return exposed;
  }
  // Pointers pressed now (0 the mouse, other ids fingers).
  const std::vector<std::int64_t>& HeldPointers() const { return m_heldPointers; }

 private:
  void SetPause(appfw::FocusPause::Reason reason, bool active);
  void Pointer(const engine::PlatformEvent& event);

  engine::EventPump& m_pump;
  appfw::FocusPause& m_pause;
  int m_height = 0;
  bool m_exposed = false;
  engine::Vec2 m_lastPosition;
  std::vector<std::int64_t> m_heldPointers;
};

}  // namespace Brindle

#include "app/WindowEvents.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace Brindle {

WindowEvents::WindowEvents(engine::EventPump& pump, appfw::FocusPause& pause) : m_pump(pump), m_pause(pause) {
  m_heldPointers.reserve(8);
}

bool WindowEvents::Pump() {
  bool open = true;
  using Kind = engine::PlatformEventKind;
  using Reason = appfw::FocusPause::Reason;
  for (const engine::PlatformEvent& event : m_pump.Poll()) {
    switch (event.kind) {
      case Kind::Quit:
        open = false;
        break;
      case Kind::Resized:
        m_height = event.height;
        engine::Input::SetScreenSize(event.width, event.height);
        break;
      case Kind::FocusLost:
        SetPause(Reason::FocusLost, true);
        break;
      case Kind::FocusGained:
        SetPause(Reason::FocusLost, false);
        break;
      case Kind::Minimised:
        SetPause(Reason::Minimised, true);
        break;
      case Kind::Restored:
        SetPause(Reason::Minimised, false);
        break;
      case Kind::EnteringBackground:
        SetPause(Reason::Background, true);
        break;
      case Kind::EnteredForeground:
        SetPause(Reason::Background, false);
        break;
      case Kind::Exposed:
        m_exposed = true;
        break;
      case Kind::PointerDown:
      case Kind::PointerMove:
      case Kind::PointerUp:
        Pointer(event);
        break;
      case Kind::KeyDown:
        // Keys steer only while the game runs, as pointers do.
        if (!m_pause.Paused()) engine::Input::InjectKeyDown(event.key);
        break;
      case Kind::KeyUp:
        engine::Input::InjectKeyUp(event.key);
        break;
    }
  }
  return open;
}

void WindowEvents::SetPause(appfw::FocusPause::Reason reason, bool active) {
  const bool wasPaused = m_pause.Paused();
  m_pause.Set(reason, active);
  // The release of a pointer or key held when the window went away is never seen; without this
  // the game would steer on after the pause with a finger or key that is gone.
  if (!wasPaused && m_pause.Paused()) {
    for (std::int64_t id : m_heldPointers) engine::Input::InjectPointerUp(m_lastPosition, id);
    m_heldPointers.clear();
    engine::Input::InjectAllKeysUp();
  }
}

void WindowEvents::Pointer(const engine::PlatformEvent& event) {
  // Pointers count only while the game runs: the click that gives the window its focus back
  // does not steer.
  if (m_pause.Paused()) return;
  const engine::Vec2 position = engine::Input::FromTopLeft({event.x, event.y}, m_height);
  m_lastPosition = position;
  const auto held = std::find(m_heldPointers.begin(), m_heldPointers.end(), event.pointerId);
  switch (event.kind) {
    case engine::PlatformEventKind::PointerDown:
      if (held == m_heldPointers.end()) m_heldPointers.push_back(event.pointerId);
      engine::Input::InjectPointerDown(position, event.pointerId);
      break;
    case engine::PlatformEventKind::PointerUp:
      if (held != m_heldPointers.end()) m_heldPointers.erase(held);
      engine::Input::InjectPointerUp(position, event.pointerId);
      break;
    default:
      engine::Input::InjectPointerMove(position, event.pointerId);
      break;
  }
}

}  // namespace Brindle

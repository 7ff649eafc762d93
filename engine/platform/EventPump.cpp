#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace engine {

std::string CurrentVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr ? driver : "";
}

EventPump::EventPump() {
  m_events.reserve(64);
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("brindle: the platform's event queue cannot be started: ") + SDL_GetError());
    return;
  }
  m_started = true;
}

EventPump::~EventPump() {
  if (m_started) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void EventPump::SetViewSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  m_windowWidth = windowWidth;
  m_windowHeight = windowHeight;
  m_drawableWidth = drawableWidth;
  m_drawableHeight = drawableHeight;
}

// Mouse positions come in window units, which differ from pixels on high-density screens.
float EventPump::ScaleX() const {
  return m_windowWidth > 0 && m_drawableWidth > 0
             ? static_cast<float>(m_drawableWidth) / static_cast<float>(m_windowWidth)
             : 1.0f;
}

float EventPump::ScaleY() const {
  return m_windowHeight > 0 && m_drawableHeight > 0
             ? static_cast<float>(m_drawableHeight) / static_cast<float>(m_windowHeight)
             : 1.0f;
}

const std::vector<PlatformEvent>& EventPump::Poll() {
  m_events.clear();
  if (!m_started) return m_events;
  auto push = [this](PlatformEventKind kind) -> PlatformEvent& {
    PlatformEvent& event = m_events.emplace_back();
    event.kind = kind;
    return event;
  };
  auto pushPointer = [&](PlatformEventKind kind, PointerSource source, float x, float y) {
    PlatformEvent& event = push(kind);
    event.source = source;
    event.x = x;
    event.y = y;
  };
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        push(PlatformEventKind::Quit);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        push(PlatformEventKind::EnteringBackground);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        push(PlatformEventKind::EnteredForeground);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            push(PlatformEventKind::Quit);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            push(PlatformEventKind::FocusLost);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            push(PlatformEventKind::FocusGained);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            push(PlatformEventKind::Minimised);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            push(PlatformEventKind::Restored);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            push(PlatformEventKind::Exposed);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int windowWidth = e.window.data1;
            int windowHeight = e.window.data2;
            int drawableWidth = windowWidth;
            int drawableHeight = windowHeight;
            if (SDL_Window* window = SDL_GetWindowFromID(e.window.windowID)) {
              SDL_GetWindowSize(window, &windowWidth, &windowHeight);
              SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
            }
            SetViewSize(windowWidth, windowHeight, drawableWidth, drawableHeight);
            PlatformEvent& event = push(PlatformEventKind::Resized);
            event.width = drawableWidth;
            event.height = drawableHeight;
            break;
          }
          default:
            break;
        }
        break;
      // A touch also arrives as a made-up mouse event and a mouse click as a made-up touch; only
      // the real one of each counts, so one press is one pointer press.
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        pushPointer(
            e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventKind::PointerDown : PlatformEventKind::PointerUp,
            PointerSource::Mouse, static_cast<float>(e.button.x) * ScaleX(),
            static_cast<float>(e.button.y) * ScaleY());
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        pushPointer(PlatformEventKind::PointerMove, PointerSource::Mouse,
                    static_cast<float>(e.motion.x) * ScaleX(), static_cast<float>(e.motion.y) * ScaleY());
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Touch positions are fractions of the window; the drawable size makes them pixels.
        const PlatformEventKind kind = e.type == SDL_FINGERDOWN ? PlatformEventKind::PointerDown
                                       : e.type == SDL_FINGERUP ? PlatformEventKind::PointerUp
                                                                : PlatformEventKind::PointerMove;
        pushPointer(kind, PointerSource::Touch, e.tfinger.x * static_cast<float>(m_drawableWidth),
                    e.tfinger.y * static_cast<float>(m_drawableHeight));
        // Id 0 is the mouse's; a finger the platform numbers 0 is given another id.
        const auto finger = static_cast<std::int64_t>(e.tfinger.fingerId);
        m_events.back().pointerId = finger == 0 ? std::numeric_limits<std::int64_t>::min() : finger;
        break;
      }
      default:
        break;
    }
  }
  return m_events;
}

void EventPump::WaitForEvent(int milliseconds) {
  if (!m_started) return;
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

}  // namespace engine

/*
 * Turns SDL's queue into a list of engine events that the pump owns. Poll clears the list, takes
 * events until SDL has none left, and routes each by type to a Translator function, which appends
 * an entry through Push or PushPointer or drops the event. Pointer positions depend on the sizes
 * stored by SetViewSize; a size change met during the loop updates them, so it affects the events
 * after it and not those before. If SDL's event subsystem does not start, m_started stays false
 * and Poll returns an empty list.
 */
#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <limits>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace engine {

std::string CurrentVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL returns null while no video driver is initialised, and a std::string must not be built
  // from null.
  return driver != nullptr ? driver : "";
}

// Reads one SDL event of each family into the pump's list.
struct EventPump::Translator {
  static void Application(EventPump& pump, const SDL_Event& e);
  static void Window(EventPump& pump, const SDL_WindowEvent& e);
  static void Mouse(EventPump& pump, const SDL_Event& e);
  static void Finger(EventPump& pump, const SDL_TouchFingerEvent& e, Uint32 type);
  static void Keyboard(EventPump& pump, const SDL_KeyboardEvent& e);
};

namespace {

// Keycodes follow the keyboard layout, unlike scancodes, which name physical positions, so A and D
// are the keys that type those letters. Keyboard drops a key that has no case here.
std::optional<Key> GameKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    default:
      return std::nullopt;
  }
}

}  // namespace

void EventPump::Translator::Application(EventPump& pump, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      pump.Push(PlatformEventKind::Quit);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      pump.Push(PlatformEventKind::EnteringBackground);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      pump.Push(PlatformEventKind::EnteredForeground);
      break;
    default:
      break;
  }
}

void EventPump::Translator::Window(EventPump& pump, const SDL_WindowEvent& e) {
  switch (e.event) {
    // SDL can send SDL_QUIT as well when the last window closes, so one close may put two Quit
    // events in the list.
    case SDL_WINDOWEVENT_CLOSE:
      pump.Push(PlatformEventKind::Quit);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      pump.Push(PlatformEventKind::FocusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      pump.Push(PlatformEventKind::FocusGained);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      pump.Push(PlatformEventKind::Minimised);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      pump.Push(PlatformEventKind::Restored);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      pump.Push(PlatformEventKind::Exposed);
      break;
    // SDL sends this for size changes made by the program as well as by the user, whereas
    // SDL_WINDOWEVENT_RESIZED covers only outside changes and comes in addition. Handling just
    // this one gives one Resized per change.
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int windowWidth = e.data1;
      int windowHeight = e.data2;
      int drawableWidth = windowWidth;
      int drawableHeight = windowHeight;
      // The event carries window units only, so the drawable size is asked of the window itself.
      // If the window no longer exists, both sizes fall back to the event's numbers and the scale
      // becomes 1.
      if (SDL_Window* window = SDL_GetWindowFromID(e.windowID)) {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
      }
      pump.SetViewSize(windowWidth, windowHeight, drawableWidth, drawableHeight);
      PlatformEvent& event = pump.Push(PlatformEventKind::Resized);
      event.width = drawableWidth;
      event.height = drawableHeight;
      break;
    }
    default:
      break;
  }
}

// A touch also arrives as a made-up mouse event and a mouse click as a made-up touch; only the
// real one of each counts, so one press is one pointer press.
void EventPump::Translator::Mouse(EventPump& pump, const SDL_Event& e) {
  // SDL_Event is a union: motion may be read only for motion events and button only for button
  // events, so the type is checked first.
  if (e.type == SDL_MOUSEMOTION) {
    if (e.motion.which == SDL_TOUCH_MOUSEID) return;
    pump.PushPointer(PlatformEventKind::PointerMove, PointerSource::Mouse,
                     static_cast<float>(e.motion.x) * pump.ScaleX(),
                     static_cast<float>(e.motion.y) * pump.ScaleY());
    return;
  }
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
  pump.PushPointer(
      e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventKind::PointerDown : PlatformEventKind::PointerUp,
      PointerSource::Mouse, static_cast<float>(e.button.x) * pump.ScaleX(),
      static_cast<float>(e.button.y) * pump.ScaleY());
}

void EventPump::Translator::Finger(EventPump& pump, const SDL_TouchFingerEvent& e, Uint32 type) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;
  // Touch positions are fractions of the window; the drawable size makes them pixels.
  const PlatformEventKind kind = type == SDL_FINGERDOWN ? PlatformEventKind::PointerDown
                                 : type == SDL_FINGERUP ? PlatformEventKind::PointerUp
                                                        : PlatformEventKind::PointerMove;
  // With a drawable 1600 wide, a touch at x 0.25 lands at pixel 400. Until a drawable size is set,
  // every touch comes out at 0, 0.
  pump.PushPointer(kind, PointerSource::Touch, e.x * static_cast<float>(pump.m_drawableWidth),
                   e.y * static_cast<float>(pump.m_drawableHeight));
  // Id 0 is the mouse's; a finger the platform numbers 0 is given another id.
  const auto finger = static_cast<std::int64_t>(e.fingerId);
  // PushPointer leaves pointerId at 0, the mouse's value, so the id is written into the entry it
  // has just appended. Nothing else may be pushed in between.
  pump.m_events.back().pointerId = finger == 0 ? std::numeric_limits<std::int64_t>::min() : finger;
}

void EventPump::Translator::Keyboard(EventPump& pump, const SDL_KeyboardEvent& e) {
  // A held key's repeats are not new presses.
  if (e.repeat != 0) return;
  const std::optional<Key> key = GameKey(e.keysym.sym);
  if (!key) return;
  pump.Push(e.type == SDL_KEYDOWN ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp).key = *key;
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
  // SDL counts the starts of a subsystem, so only a successful start is paired with a quit; an
  // extra one would take away another user's share.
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
  // A drawable 1600 wide in a window 800 wide gives 2, so mouse x 100 becomes pixel 200. Sizes
  // still at 0 give 1, which also avoids dividing by zero.
  return m_windowWidth > 0 && m_drawableWidth > 0
             ? static_cast<float>(m_drawableWidth) / static_cast<float>(m_windowWidth)
             : 1.0f;
}

float EventPump::ScaleY() const {
  return m_windowHeight > 0 && m_drawableHeight > 0
             ? static_cast<float>(m_drawableHeight) / static_cast<float>(m_windowHeight)
             : 1.0f;
}

PlatformEvent& EventPump::Push(PlatformEventKind kind) {
  // The returned reference holds only until the next Push or Poll, since growing the vector can
  // move its entries and clearing it destroys them.
  PlatformEvent& event = m_events.emplace_back();
  event.kind = kind;
  return event;
}

void EventPump::PushPointer(PlatformEventKind kind, PointerSource source, float x, float y) {
  PlatformEvent& event = Push(kind);
  event.source = source;
  event.x = x;
  event.y = y;
}

const std::vector<PlatformEvent>& EventPump::Poll() {
  m_events.clear();
  if (!m_started) return m_events;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        Translator::Window(*this, e.window);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
        Translator::Mouse(*this, e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        Translator::Finger(*this, e.tfinger, e.type);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        Translator::Keyboard(*this, e.key);
        break;
      default:
        Translator::Application(*this, e);
        break;
    }
  }
  return m_events;
}

void EventPump::WaitForEvent(int milliseconds) {
  if (!m_started) return;
  // With a null event pointer SDL leaves the event in the queue, so the next Poll still receives
  // it.
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

}  // namespace engine

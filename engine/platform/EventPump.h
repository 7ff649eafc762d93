#pragma once

// The platform's event queue, translated into the engine's own events: quit, a new drawable size,
// focus and background changes, and pointer presses, moves and releases of mouse button 0 and of
// every finger (each with its own pointer id; engine/input picks the primary pointer from them),
// and presses and releases of the keys the game reads (engine/input/Key.h).
// The main loop polls it once per frame, before the frame runs, and hands the events on (input,
// renderer, focus pause). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Key.h"

namespace engine {

enum class PlatformEventKind : std::uint8_t {
  Quit,                // the window was closed or the system asks the application to end
  Resized,             // width and height: the new drawable size in pixels
  FocusLost,           // the window lost the keyboard focus
  FocusGained,         // ... and got it back
  Minimised,           // the window was minimised or hidden
  Restored,            // shown again (restored, maximised or shown)
  EnteringBackground,  // the application goes to the background (phones)
  EnteredForeground,   // back from the background
  PointerDown,         // a pointer (pointerId) was pressed at x, y
  PointerUp,           // ... released at x, y
  PointerMove,         // ... moved to x, y (the mouse also while no button is held)
  Exposed,             // the window's picture was lost (uncovered) and wants drawing again
  KeyDown,             // a key the game reads (key) was pressed; held keys repeat nothing
  KeyUp,               // ... released
};

enum class PointerSource : std::uint8_t { Mouse, Touch };

struct PlatformEvent {
  PlatformEventKind kind = PlatformEventKind::Quit;
  PointerSource source = PointerSource::Mouse;
  // Pointer events: 0 for the mouse, another value for each finger while it touches.
  std::int64_t pointerId = 0;
  float x = 0.0f;  // pointer events: drawable pixels from the top-left corner, y down
  float y = 0.0f;
  int width = 0;  // Resized: the drawable size in pixels
  int height = 0;
  Key key = Key::Left;  // KeyDown, KeyUp
};

// The platform's video driver in use ("x11", "wayland", "offscreen", ...), or empty while no window
// was made. Without a reachable display the platform quietly falls back to its offscreen driver,
// whose windows nobody sees; the runner asks this after making its window to tell the two apart.
std::string CurrentVideoDriver();

class EventPump {
 public:
  // Starts the platform's event subsystem (and ends its share of it on destruction).
  EventPump();
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // The window size (in the units mouse positions come in) and the drawable size (pixels), so that
  // pointer positions come out in drawable pixels. Resize events keep them up to date afterwards.
  void SetViewSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  // Takes every pending event, translated; events the game has no use for are dropped. The list
  // is the pump's own and is reused by the next call.
  const std::vector<PlatformEvent>& Poll();
  // Blocks until an event is pending or `milliseconds` have passed; the main loop idles here while
  // the game is paused instead of spinning.
  void WaitForEvent(int milliseconds);

 private:
  // The platform's event record stays inside EventPump.cpp; each of these reads one family of it.
  struct Translator;

  PlatformEvent& Push(PlatformEventKind kind);
  void PushPointer(PlatformEventKind kind, PointerSource source, float x, float y);
  float ScaleX() const;
  float ScaleY() const;

  std::vector<PlatformEvent> m_events;
  int m_windowWidth = 0;
  int m_windowHeight = 0;
  int m_drawableWidth = 0;
  int m_drawableHeight = 0;
  bool m_started = false;
};

}  // namespace engine

#pragma once

// The primary pointer and the screen size, as the game reads them.
//
// The primary pointer is mouse button 0 or the first finger that touches the screen while no
// pointer is held; other buttons and fingers are ignored until it is released. Positions are
// screen pixels with the origin at the bottom-left corner of the screen and y growing upwards
// (the UI's screen rectangles use the same frame, see engine/ui/RectTransform.h). A window
// backend that receives top-left positions converts them with FromTopLeft.
//
// Pointer events are injected (by the window backend, an input script or a test) at any time and
// queued; BeginFrame, run by InputSystem in phase 1 of every frame, applies the queue in order. So
// "pressed this frame" and "released this frame" hold for exactly the frame that sampled them,
// even when the press and the release arrive between the same two frames. Main thread only.
//
// Steering keys (the Left / Right arrows and A / D) are queued and applied the same way: a key
// held now counts from the frame that sampled its press to the frame that sampled its release.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace engine {

enum class PointerEventKind : std::uint8_t { Down, Move, Up };

// One sampled change of the primary pointer, in the order it happened.
struct PointerSample {
  PointerEventKind kind = PointerEventKind::Move;
  Vec2 position;  // screen pixels, bottom-left origin
};

class Input {
 public:
  // The mouse (button 0) as an injection source; fingers use their own ids (any other value).
  static constexpr std::int64_t MouseSource = 0;

  // The primary pointer went down during the frame sampled last.
  static bool PressedThisFrame();
  // The primary pointer was released during the frame sampled last.
  static bool ReleasedThisFrame();
  // The primary pointer is held down at the end of the frame sampled last.
  static bool IsHeld();
  // Where the primary pointer is (screen pixels); the last known place while it is up.
  static Vec2 Position();
  // Every change of the primary pointer sampled for this frame, in order (the UI dispatches these).
  static std::span<const PointerSample> FrameSamples();

  // The screen (or window drawable) size in pixels; 1080 × 1920 until something sets it.
  static int ScreenWidth();
  static int ScreenHeight();
  // Sets the screen size; sizes below 1 pixel are taken as 1.
  static void SetScreenSize(int widthPixels, int heightPixels);

  // Queue a pointer change for the next BeginFrame. `source` tells the mouse from each finger.
  static void InjectPointerDown(Vec2 position, std::int64_t source = MouseSource);
  static void InjectPointerMove(Vec2 position, std::int64_t source = MouseSource);
  static void InjectPointerUp(Vec2 position, std::int64_t source = MouseSource);

  // Queue a key change for the next BeginFrame. A repeated press of a held key changes nothing.
  static void InjectKeyDown(Key key);
  static void InjectKeyUp(Key key);
  // Queue the release of every held key (the window lost the keyboard).
  static void InjectAllKeysUp();
  // The steering direction the keys hold at the end of the frame sampled last: -1 to the left
  // (Left or A), +1 to the right (Right or D), 0 for none or both.
  static int SteerAxis();
  // The keys stopped steering during the frame sampled last (the last held steering key went up).
  static bool SteerReleasedThisFrame();

  // A top-left-origin, y-down position in a screen of `heightPixels` as a position of this frame.
  static Vec2 FromTopLeft(Vec2 topLeftPosition, int heightPixels);

  // Applies the queued changes: the per-frame flags and samples are replaced by this frame's.
  static void BeginFrame();
  // Forgets the pointer state, the queue and the screen size (a new world, a test).
  static void Reset();
};

}  // namespace engine

/*
 * Turns queued pointer and key events into the input state that one frame sees. The Inject calls
 * only append to two queues; BeginFrame drains them in order, follows a single primary pointer,
 * and replaces the per-frame flags and samples, so the getters do not change between frames
 * because of an injection. All of it lives in one shared state object, where the held pointer, its
 * position and the held keys carry over from frame to frame.
 */
#include "engine/input/Input.h"

#include <vector>

namespace engine {
namespace {

struct QueuedKey {
  Key key;
  bool down;
  bool all;  // every key up
};

// The mask is one byte, so a key's enum value must stay below 8; a higher bit would be lost in the
// cast.
constexpr std::uint8_t Bit(Key key) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(key));
}
constexpr std::uint8_t LeftKeys = Bit(Key::Left) | Bit(Key::A);
constexpr std::uint8_t RightKeys = Bit(Key::Right) | Bit(Key::D);

struct QueuedEvent {
  PointerEventKind kind;
  Vec2 position;
  std::int64_t source;
};

constexpr int DefaultScreenWidth = 1080;
constexpr int DefaultScreenHeight = 1920;

struct InputState {
  std::vector<QueuedEvent> queue;
  std::vector<PointerSample> samples;
  std::vector<QueuedKey> keyQueue;
  std::uint8_t heldKeys = 0;  // one bit per Key
  bool steerReleased = false;
  bool pressed = false;
  bool released = false;
  bool held = false;
  // Tells whose moves and release count, and matters only while held is true; after a release it
  // keeps the old source.
  std::int64_t heldSource = Input::MouseSource;
  Vec2 position;
  int screenWidth = DefaultScreenWidth;
  int screenHeight = DefaultScreenHeight;
};

InputState& State() {
  // Built on first use, so a call made during static initialization still finds a constructed
  // state.
  static InputState state;
  return state;
}

}  // namespace

bool Input::PressedThisFrame() {
  return State().pressed;
}
bool Input::ReleasedThisFrame() {
  return State().released;
}
bool Input::IsHeld() {
  return State().held;
}
Vec2 Input::Position() {
  return State().position;
}
std::span<const PointerSample> Input::FrameSamples() {
  // The span views the live vector, so it holds only until the next BeginFrame or Reset; copy the
  // samples to keep them longer.
  return State().samples;
}

int Input::ScreenWidth() {
  return State().screenWidth;
}
int Input::ScreenHeight() {
  return State().screenHeight;
}

void Input::SetScreenSize(int widthPixels, int heightPixels) {
  // Both sizes stay at least 1, so a caller can divide by them.
  State().screenWidth = widthPixels < 1 ? 1 : widthPixels;
  State().screenHeight = heightPixels < 1 ? 1 : heightPixels;
}

void Input::InjectPointerDown(Vec2 position, std::int64_t source) {
  State().queue.push_back({PointerEventKind::Down, position, source});
}
void Input::InjectPointerMove(Vec2 position, std::int64_t source) {
  State().queue.push_back({PointerEventKind::Move, position, source});
}
void Input::InjectPointerUp(Vec2 position, std::int64_t source) {
  State().queue.push_back({PointerEventKind::Up, position, source});
}

void Input::InjectKeyDown(Key key) {
  State().keyQueue.push_back({key, true, false});
}
void Input::InjectKeyUp(Key key) {
  State().keyQueue.push_back({key, false, false});
}
void Input::InjectAllKeysUp() {
  // Key::Left only fills the field: BeginFrame tests the third member first and then ignores the
  // key.
  State().keyQueue.push_back({Key::Left, false, true});
}

int Input::SteerAxis() {
  const std::uint8_t held = State().heldKeys;
  // Opposite sides cancel, 1 - 1 = 0, while two keys of one side count once: Left and A together
  // give -1, and letting go of one of them keeps -1.
  return ((held & RightKeys) != 0 ? 1 : 0) - ((held & LeftKeys) != 0 ? 1 : 0);
}
bool Input::SteerReleasedThisFrame() {
  return State().steerReleased;
}

Vec2 Input::FromTopLeft(Vec2 topLeftPosition, int heightPixels) {
  // With a height of 1920, a y of 100 from the top becomes 1820 from the bottom.
  return {topLeftPosition.x, static_cast<float>(heightPixels) - topLeftPosition.y};
}

void Input::BeginFrame() {
  InputState& s = State();
  // Only the per-frame results are cleared; held, heldSource and position must survive, or a drag
  // would end at each frame.
  s.samples.clear();
  s.pressed = false;
  s.released = false;
  for (const QueuedEvent& e : s.queue) {
    switch (e.kind) {
      case PointerEventKind::Down:
        // A second finger (or a repeated press) while the primary pointer is down is not ours.
        if (s.held) continue;
        s.held = true;
        s.heldSource = e.source;
        s.pressed = true;
        break;
      case PointerEventKind::Move:
        if (s.held && e.source != s.heldSource) continue;
        // A finger that is not touching has no position; only the mouse hovers.
        if (!s.held && e.source != MouseSource) continue;
        break;
      case PointerEventKind::Up:
        // An up without a matching down, or from another finger, must not end the hold.
        if (!s.held || e.source != s.heldSource) continue;
        s.held = false;
        s.released = true;
        break;
    }
    // Each continue above skips the rest of the loop body, so an ignored event neither moves the
    // pointer nor leaves a sample.
    s.position = e.position;
    s.samples.push_back({e.kind, e.position});
  }
  s.queue.clear();

  // Released when a key steered during the frame and none does at its end; a hand-over from one
  // key to another within one frame is no release.
  bool steered = s.heldKeys != 0;
  for (const QueuedKey& k : s.keyQueue) {
    if (k.all) {
      s.heldKeys = 0;
    } else if (k.down) {
      s.heldKeys |= Bit(k.key);
    } else {
      s.heldKeys &= static_cast<std::uint8_t>(~Bit(k.key));
    }
    // Checked after every change, so a tap that fits in one frame still counts: Left down then up
    // ends with no key held, yet steered is true and a release is reported.
    steered = steered || s.heldKeys != 0;
  }
  s.steerReleased = steered && s.heldKeys == 0;
  s.keyQueue.clear();
}

void Input::Reset() {
  InputState& s = State();
  // Events still queued are dropped unsampled, so nothing injected before the reset reaches the
  // next frame.
  s.queue.clear();
  s.samples.clear();
  s.pressed = false;
  s.released = false;
  s.keyQueue.clear();
  s.heldKeys = 0;
  s.steerReleased = false;
  s.held = false;
  s.heldSource = MouseSource;
  s.position = {};
  s.screenWidth = DefaultScreenWidth;
  s.screenHeight = DefaultScreenHeight;
}

}  // namespace engine

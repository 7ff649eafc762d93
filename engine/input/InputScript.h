#pragma once

// A recorded timeline of pointer events, replayed into Input frame by frame.
//
// File format (JSON):
//
//   { "events": [
//       { "frame": 10, "event": "down", "x": 540, "y": 400 },
//       { "time": 0.5, "event": "move", "x": 700, "y": 400 },
//       { "frame": 40, "event": "up",   "x": 700, "y": 400 } ] }
//
// (a bare array of events is accepted too). Every event has exactly one of "frame" (an integer
// ≥ 0, counted from the first replayed frame, which is frame 0) or "time" (seconds ≥ 0 of
// unscaled time since the first replayed frame began); "event" is "down", "move" or "up"; "x" and
// "y" are screen pixels in Input's frame (bottom-left origin, y up). Keys starting with "_" are
// comments. Events fire in the first frame that reaches them, in file order among those of one
// frame; they need not be sorted. Any other shape is an error that names the file and the entry.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputScript {
 public:
  struct Event {
    bool byTime = false;     // scheduled by "time" rather than "frame"
    std::int64_t frame = 0;  // when !byTime
    double seconds = 0.0;    // when byTime
    PointerEventKind kind = PointerEventKind::Move;
    Vec2 position;
  };

  // Reads a script file; throws InputScriptError naming the file (and the entry, "events[3]").
  static InputScript Load(const std::filesystem::path& file);
  // Parses script text; `sourceName` names it in errors.
  static InputScript Parse(std::string_view json, std::string_view sourceName);

  const std::vector<Event>& Events() const { return m_events; }

  // Injects the events due by the current replay frame (its index and the unscaled seconds since
  // replay began), each once. Called by InputSystem before Input::BeginFrame.
  void InjectDue(std::int64_t frameIndex, double secondsSinceStart);
  // Every event has been injected.
  bool Finished() const { return m_pending == 0; }
  // Replay from the first event again.
  void Rewind();

 private:
  std::vector<Event> m_events;
  std::vector<char> m_fired;  // per event: injected already
  std::size_t m_pending = 0;
};

}  // namespace engine

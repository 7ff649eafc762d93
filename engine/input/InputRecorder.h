#pragma once

// Keeps every pointer change a run sampled, frame by frame, and writes them as an input script
// (engine/input/InputScript.h) that replays them in the same frames: a run replayed with the
// same seed and data samples the same pointer and so plays the same. Only the primary pointer
// is kept; the steering keys are not part of the script format.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace engine {

class InputRecorder {
 public:
  // Keeps the samples of frame `frameIndex` (frames counted from 0, the first of the run).
  void Record(std::int64_t frameIndex, std::span<const PointerSample> samples);

  const std::vector<InputScript::Event>& Events() const { return m_events; }
  // The events as script text: one event a line, frame-scheduled, positions exact.
  std::string ToJson() const;
  // Writes the script to `file`, replacing it whole or not at all; false with `error` naming
  // the file and the step when it cannot be written.
  bool Write(const std::filesystem::path& file, std::string& error) const;

 private:
  std::vector<InputScript::Event> m_events;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>

namespace Brindle {

struct RunSettings {
  std::int64_t frames = 600;          // frames to play before stopping
  float frameSeconds = 1.0f / 60.0f;  // simulated real time of each frame
  // Where the resources come from: "editor" (the loose files), "package" or "updatable".
  std::string resourceMode = "editor";
};

struct RunResult {
  int exitCode = 0;
  std::int64_t framesRun = 0;
  // One line of key=value pairs: "summary: frames=120 level=1 levelRow=0 gold=0". Keys are
  // added as the game grows and never renamed, so scripts may parse it.
  std::string summary;
};

// Plays the game without a window: loads the start-up scene and runs frames of a fixed length
// until the frame count is reached or the game asks to quit.
RunResult RunHeadless(const RunSettings& settings);

// The summary line of the game as it stands now, after `framesRun` frames.
std::string Summary(std::int64_t framesRun);

}  // namespace Brindle

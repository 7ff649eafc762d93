#pragma once

// Plays levels one after the other in one process, headless, for the balance report, the soak
// run and the tests of the autoplay driver: the game starts as a headless run does, with the
// stored progress set to a chosen level row, and either the autoplay driver or a pointer script
// plays it. Each level's outcome is handed to a callback as it ends.
//
// Where the game does not show a screen to tap (no battle scene after the start-up, no start
// button, no result form within a few seconds), or nothing presses it for half a minute, the
// run stands in for it: it places the battle
// scene as the boot would, starts the run as the start button does, and goes on to the next
// level after a win, or the same one after a crash, as the result form's buttons would. What it
// does follows from what the game shows, frame by frame, so a recording replays with the same
// stand-ins in the same frames.

#include <cstdint>
#include <functional>
#include <string>

#include "app/AutoPlayer.h"

namespace engine {
class World;
}

namespace Brindle {

struct AutoRunSettings {
  int row = 0;     // the level row (0 for the first level) to start from
  int levels = 1;  // levels to play, counting a crashed attempt as one
  bool autoplay = true;
  AutoPlaySettings driver{};
  std::string inputScript{};  // replayed instead of the driver when set
  std::string recordFile{};   // the run's pointer events are written here when set
  // A run not over after this many frames counts as lost ("stuck") and its level is restarted.
  std::int64_t levelFrames = 60 * 120;
  std::string screenshotDir{};
  std::int64_t screenshotEvery = 0;
};

struct LevelOutcome {
  int level = 0;  // the level number shown (CurLevel)
  int row = 0;    // its Level table row
  bool won = false;
  bool stuck = false;  // neither won nor crashed within the frame limit
  float score = 0.0f;
  int carried = 0;
  int walls = 0;
  std::int64_t frames = 0;  // from the run's start to its end
};

struct AutoRunResult {
  int exitCode = 0;         // 0 played; 1 the game could not start, or the recording not be written
  std::string problem{};    // why it could not start
  std::string summary{};    // the headless summary line at the end
  std::int64_t frames = 0;  // frames played in all
  bool stoodIn = false;     // the run stood in for a screen at least once
  // The driver's taps on the start button and the result form's buttons.
  int startTaps = 0;
  int nextTaps = 0;
  int restartTaps = 0;
  int reviveTaps = 0;
};

// Plays `settings.levels` levels; `onLevel` (may be empty) sees each outcome and the world as the
// level ends. Paths and the random seed are the caller's to set before.
AutoRunResult PlayLevels(const AutoRunSettings& settings,
                         const std::function<void(const LevelOutcome&, engine::World&)>& onLevel);

}  // namespace Brindle

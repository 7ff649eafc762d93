#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/AutoPlayer.h"

namespace Brindle {

// Seconds a stand-in advertisement stays on in a window unless the settings say otherwise.
inline constexpr float WindowedAdSeconds = 3.0f;

struct RunSettings {
  // Frames to play before stopping. A windowed run with a negative count plays until its window
  // is closed or the game asks to quit.
  std::int64_t frames = 600;
  float frameSeconds = 1.0f / 60.0f;  // simulated real time of each headless frame
  // A windowed run plays every frame as frameSeconds long too, whatever the clock, each after the
  // asset reads asked for before it, as headless does: a pointer script's frames then meet the
  // same game on any machine (recordings, scripted screenshots).
  bool windowFixedFrames = false;
  // The longest real time one windowed frame may take (seconds): a stall (a dragged window, a
  // debugger) is played as one frame of this length instead of a leap.
  float maxFrameSeconds = 0.1f;
  // Where the resources come from: "editor" (the loose files), "package" or "updatable".
  std::string resourceMode = "editor";
  // PNG frames: every screenshotEvery-th frame into screenshotDir ("frame-000010.png"); none when
  // either is unset (0 or empty). Headless runs render offscreen only when frames are asked for.
  std::string screenshotDir{};
  std::int64_t screenshotEvery = 0;
  // A pointer script (engine/input/InputScript.h) to replay from the first frame; empty for none.
  std::string inputScript{};
  // The desktop stand-in of the advertisement service: seconds of real time a full-screen
  // advertisement holds the game before it answers (unset: 3 in a window, 0 headless), and
  // whether it then reports success; its close button reports a failure at once.
  std::optional<float> adSeconds{};
  bool adSucceeds = true;
  // The pointer events of the run are written here as an input script when it ends; empty for
  // none. A recording that cannot be written ends the run with exit code 1 and says why.
  std::string recordFile{};
  // The autoplay driver plays the run (it produces the pointer events); never with a script.
  bool autoplay = false;
  AutoPlaySettings autoplaySettings{};
};

struct RunResult {
  int exitCode = 0;
  std::int64_t framesRun = 0;
  // One line of key=value pairs: "summary: frames=120 state=Wait level=1 levelRow=0 gold=0", and
  // once the battle scene's player is there "score=130 carried=4 walls=2" (the run's score, the
  // carried humans, the walls broken). Keys are added as the game grows and never renamed, so
  // scripts may parse it.
  std::string summary;
};

// Plays the game without a window: loads the start-up scene and runs frames of a fixed length
// until the frame count is reached or the game asks to quit. Sounds go to the silent recorder.
// With screenshots asked for, the frames are drawn into a hidden GL context.
RunResult RunHeadless(const RunSettings& settings);

// Plays the game in a window (540 x 960, resizable) with real frame time and the audio device
// (silent, with a warning, when none opens), until the window is closed, the game asks to quit or
// the frame count (when not negative) is reached. The window pauses the game while it is out of
// focus, minimised or in the background (appfw/base/FocusPause.h). Without a display, when no
// window can be made, or when the display named cannot be reached (the platform would fall back
// to a window nobody sees), says so in one log line and plays headless instead (frames: the count
// given, or 600 when it was negative).
RunResult RunWindowed(const RunSettings& settings);

// Whether a display is there to open a window on: DISPLAY or WAYLAND_DISPLAY is set, or SDL was
// pointed at a video driver explicitly (SDL_VIDEODRIVER).
bool DisplayAvailable();
// Whether windows of the named video driver appear on a screen ("offscreen" and "dummy" do not).
bool ShowsWindows(std::string_view videoDriver);

// The summary line of the game as it stands now, after `framesRun` frames.
std::string Summary(std::int64_t framesRun);

}  // namespace Brindle

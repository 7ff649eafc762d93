#pragma once

// The start-up shared by the headless and the windowed runner: the world with its input and UI
// systems, the start-up scene (whose procedure machine boots the game from its first frame), the
// resource mode, the replayed pointer script, the renderer when frames are drawn, screenshots,
// and the end of the run (the application's shutdown and the summary line).

#include <cstdint>
#include <memory>
#include <optional>

#include "app/GameRunner.h"
#include "app/ScreenshotWriter.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class Renderer;
struct Image;
}  // namespace engine

namespace Brindle {

class GameSession {
 public:
  explicit GameSession(const RunSettings& settings);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the pointer script (when one is given) and the start-up scene and applies the resource
  // mode; in package mode checks the whole resource package. False when the game cannot start
  // (exit code 2 for a bad script; 1 for a start-up scene or a package that cannot be used); the
  // reason is logged and ExitCode() says how the run ends.
  bool Start();

  engine::World& GetWorld() { return m_world; }
  // Replays `script` from the next frame on (its frame 0), in place of any script given before.
  void SetInputScript(std::unique_ptr<engine::InputScript> script);
  // Draws every frame through `renderer` from now on; null draws nothing. The session does not
  // own it; it must outlive the session's frames.
  void UseRenderer(engine::Renderer* renderer);
  bool Screenshots() const { return m_screenshots.has_value(); }

  // Headless, before a frame: waits until the reader has read every asset asked for so far, and
  // every web request and download has finished, so that each is delivered in the frame after the
  // one that asked for it and the run plays the same frames every time. Windowed runs play in
  // real time and do not wait.
  void AwaitLoads();
  // After frame `frameNumber` (1 for the first) ran and was drawn: writes it when a screenshot is due.
  void FinishFrame(std::int64_t frameNumber);

  // Ends the run after `framesRun` frames: the application's shutdown, then the summary.
  RunResult Finish(std::int64_t framesRun);
  int ExitCode() const { return m_exitCode; }
  // The autoplay driver, when the run has one.
  AutoPlayer* GetAutoPlayer() const { return m_autoPlayer.get(); }
  // The recorder, when the run is recorded.
  const engine::InputRecorder* Recorder() const { return m_recorder.get(); }

 private:
  RunSettings m_settings;
  engine::World m_world;
  std::unique_ptr<AutoPlayer> m_autoPlayer;
  std::unique_ptr<engine::InputRecorder> m_recorder;
  engine::InputSystem m_input;
  engine::UiSystem m_ui;
  engine::Renderer* m_renderer = nullptr;
  std::optional<ScreenshotWriter> m_screenshots;
  std::unique_ptr<engine::Image> m_frame;  // reused by every screenshot
  int m_exitCode = 0;
  bool m_loadsStuck = false;     // a read outlasted AwaitLoads' patience once: said so, wait no more
  bool m_requestsStuck = false;  // likewise a web request or download
};

}  // namespace Brindle

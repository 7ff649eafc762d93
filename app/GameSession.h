#pragma once

// The start-up shared by the headless and the windowed runner: the world with its input and UI
// systems, the start-up scene, the replayed pointer script, the renderer when frames are drawn,
// screenshots, and the end of the run (the application's shutdown and the summary line).

#include <cstdint>
#include <memory>
#include <optional>

#include "app/GameRunner.h"
#include "app/ScreenshotWriter.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class Camera;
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

  // Loads the pointer script (when one is given) and the start-up scene. False when the game
  // cannot start; the reason is logged and ExitCode() says how the run ends.
  bool Start();

  engine::World& GetWorld() { return m_world; }
  // Replays `script` from the next frame on (its frame 0), in place of any script given before.
  void SetInputScript(std::unique_ptr<engine::InputScript> script);
  // Draws every frame through `renderer` from now on; null draws nothing. The session does not
  // own it; it must outlive the session's frames.
  void UseRenderer(engine::Renderer* renderer);
  bool Screenshots() const { return m_screenshots.has_value(); }

  // Before a frame is drawn: while the game has no camera of its own, a test view stands in for
  // it, so a drawn frame shows a scene: a light, a track with blocks beside it, and a sausage
  // that runs and is steered as the player is, followed by the game's camera rig. It is removed
  // as soon as another camera is there.
  void PrepareFrame();
  // After frame `frameNumber` (1 for the first) ran and was drawn: writes it when a screenshot is due.
  void FinishFrame(std::int64_t frameNumber);

  // Ends the run after `framesRun` frames: the application's shutdown, then the summary.
  RunResult Finish(std::int64_t framesRun);
  int ExitCode() const { return m_exitCode; }
  bool HasTestView() const { return m_testView != nullptr; }

 private:
  void AddTestView();

  RunSettings m_settings;
  engine::World m_world;
  engine::InputSystem m_input;
  engine::UiSystem m_ui;
  engine::Renderer* m_renderer = nullptr;
  std::optional<ScreenshotWriter> m_screenshots;
  std::unique_ptr<engine::Image> m_frame;  // reused by every screenshot
  engine::TemplateLibrary m_templates;     // the test view's camera rig
  engine::SceneObject* m_testView = nullptr;
  engine::Camera* m_testCamera = nullptr;
  bool m_testViewChecked = false;  // the first drawn frame decided whether the game has a camera
  int m_exitCode = 0;
};

}  // namespace Brindle

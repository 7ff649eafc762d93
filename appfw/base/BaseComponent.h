#pragma once

// The layer's core settings: frame rate, game speed, running in the background, the editor
// resource mode, and the application's shutdown.

#include "appfw/base/FrameworkComponent.h"

namespace appfw {

class BaseComponent final : public FrameworkComponent {
 public:
  int UpdateOrder() const override { return UpdateOrders::Base; }
  void Reflect(engine::FieldVisitor& visitor) override;
  // Applies the game speed read from the scene to the engine's clock.
  void OnCreated() override;
  // Saves the engine's preference store, so that what the run stored survives the quit.
  void OnShutdown(ShutdownType type) override;

  // Assets come from the loose files under the assets folder (true), or from the resource
  // component's package or updatable source. Set from the scene, or from --resource-mode.
  bool EditorResourceMode() const { return m_editorResourceMode; }
  void SetEditorResourceMode(bool on) { m_editorResourceMode = on; }

  // Frames per second the window aims at (0: as fast as the display allows); the main loop reads
  // it. A negative rate is refused with a warning.
  int FrameRate() const { return m_frameRate; }
  void SetFrameRate(int frameRate);

  // The engine's time scale (1: normal, 0: paused). Setting a negative (or not-a-number) speed
  // is refused with a warning.
  float GameSpeed() const;
  void SetGameSpeed(float speed);
  bool IsGamePaused() const;
  bool IsNormalGameSpeed() const;
  // Stops scaled time, remembering the speed; pausing a paused game changes nothing.
  void PauseGame();
  // Back to the speed that PauseGame remembered; nothing when the game is not paused.
  void ResumeGame();
  // Speed 1.
  void ResetNormalGameSpeed();

  // Whether the game keeps running while its window is not focused, and whether the screen is
  // kept from sleeping; the main loop reads them.
  bool RunInBackground() const { return m_runInBackground; }
  void SetRunInBackground(bool on) { m_runInBackground = on; }
  bool NeverSleep() const { return m_neverSleep; }
  void SetNeverSleep(bool on) { m_neverSleep = on; }

  // Shuts the application down (FrameworkRegistry::Shutdown).
  static void Shutdown(ShutdownType type);

 private:
  bool m_editorResourceMode = true;
  int m_frameRate = 60;
  float m_gameSpeed = 1.0f;  // as read from the scene; the engine's time scale is the live value
  float m_gameSpeedBeforePause = 1.0f;
  bool m_runInBackground = false;
  bool m_neverSleep = true;
};

}  // namespace appfw

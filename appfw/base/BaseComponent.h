#pragma once

// The layer's core settings: frame rate, game speed, running in the background, the editor
// resource mode, and the application's shutdown.

#include "appfw/base/FrameworkComponent.h"

namespace appfw {

class BaseComponent final : public FrameworkComponent {
 public:
  int UpdateOrder() const override { return UpdateOrders::Base; }
  void Reflect(engine::FieldVisitor& visitor) override;
  void OnCreated() override;

  // Assets come from the loose files under the assets folder (true), or from the resource
  // component's package or updatable source. Set from the scene, or from --resource-mode.
  bool EditorResourceMode() const { return m_editorResourceMode; }
  void SetEditorResourceMode(bool on) { m_editorResourceMode = on; }

  // Frames per second the window aims at (0: as fast as the display allows).
  int FrameRate() const { return m_frameRate; }
  void SetFrameRate(int frameRate);

  // The engine's time scale. Setting a negative speed is refused with a warning.
  float GameSpeed() const;
  void SetGameSpeed(float speed);
  bool IsGamePaused() const;
  bool IsNormalGameSpeed() const;
  void PauseGame();
  void ResumeGame();
  void ResetNormalGameSpeed();

  bool RunInBackground() const { return m_runInBackground; }
  void SetRunInBackground(bool on) { m_runInBackground = on; }
  bool NeverSleep() const { return m_neverSleep; }
  void SetNeverSleep(bool on) { m_neverSleep = on; }

  // Shuts the application down (FrameworkRegistry::Shutdown).
  static void Shutdown(ShutdownType type);

 private:
  bool m_editorResourceMode = true;
  int m_frameRate = 60;
  float m_gameSpeedBeforePause = 1.0f;
  bool m_runInBackground = false;
  bool m_neverSleep = true;
};

}  // namespace appfw

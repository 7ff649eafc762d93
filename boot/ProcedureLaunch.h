#pragma once

// The first procedure: turns the log on, marks the first launch, reads the build information and
// applies the stored quality and sound settings (their defaults when nothing is stored). Goes on
// to the splash in its first update.

#include "appfw/procedure/ProcedureBase.h"

namespace Brindle {

class ProcedureLaunch final : public appfw::ProcedureBase {
 public:
  // The quality level applied when none is stored (the highest of the engine's six).
  static constexpr int DefaultQualityLevel = 5;
  static constexpr float DefaultMusicVolume = 0.3f;
  static constexpr float DefaultSoundVolume = 1.0f;
  static constexpr float DefaultUISoundVolume = 1.0f;

  void OnEnter(appfw::ProcedureOwner& owner) override;
  void OnUpdate(appfw::ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

 private:
  static void InitQualitySettings();
  static void InitSoundSettings();
};

}  // namespace Brindle

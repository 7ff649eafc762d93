#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Brindle {

// The scene-wide particle effects: the win effect and the speed-up effect. Placed once in the
// battle scene; the last one to start is the Instance.
class SceneEffectController : public engine::Component {
 public:
  // The controller behind Instance(); null until one started (and again once it is destroyed).
  inline static SceneEffectController* instance = nullptr;
  static SceneEffectController* Instance() { return instance; }

  void Reflect(engine::FieldVisitor& v) override;
  // Becomes the Instance.
  void OnStarted() override;
  void OnDestroyed() override;

  // Starts or stops the win / speed-up effect.
  void PlayWinEffect(bool isPlay);
  void PlaySpeedUpEffect(bool isPlay);
  // Starts (or stops the emission of) every particle emitter on `go` and its active descendants,
  // each by itself: sub-emitters are not started through their parent. Null: nothing.
  void Play(engine::SceneObject* go, bool isPlay);

 private:
  engine::Handle<engine::SceneObject> WinEffect;      // NOLINT(readability-identifier-naming)
  engine::Handle<engine::SceneObject> SpeedUpEffect;  // NOLINT(readability-identifier-naming)
};

}  // namespace Brindle

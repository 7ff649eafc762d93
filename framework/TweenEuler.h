#pragma once

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

// Tweens the Euler angles (degrees) of its object, the world ones with IsWorldSpace, else the
// local ones. The angles are blended as three plain numbers, not as a rotation.
class TweenEuler : public TweenBase {
 public:
  TweenEuler();

  bool IsWorldSpace = false;
  engine::Vec3 Source{0, 0, 0};
  engine::Vec3 Target{0, 0, 0};
  engine::Curve Curve;  // progress 0..1 to blend factor; may overshoot

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;
};

}  // namespace TovikFrameWork

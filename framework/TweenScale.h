#pragma once

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

// Tweens the local scale of its object. A curve that overshoots takes the scale past Target.
class TweenScale : public TweenBase {
 public:
  TweenScale();

  engine::Vec3 Source{0, 0, 0};
  engine::Vec3 Target{0, 0, 0};
  engine::Curve Curve;  // progress 0..1 to blend factor; may overshoot

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;
};

}  // namespace TovikFrameWork

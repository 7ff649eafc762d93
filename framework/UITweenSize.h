#pragma once

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

// Tweens the size delta of its object's rectangle transform (canvas units) from the x and y of
// the blended vector; z is not used. Without a rectangle transform it changes nothing.
class UITweenSize : public TweenBase {
 public:
  UITweenSize();

  engine::Vec3 source{0, 0, 0};
  engine::Vec3 target{0, 0, 0};
  engine::Curve curve;  // progress 0..1 to blend factor; may overshoot

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;

 private:
  void ApplySize(const engine::Vec3& size);
};

}  // namespace TovikFrameWork

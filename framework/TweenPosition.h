#pragma once

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "framework/TweenBase.h"

namespace TovikFrameWork {

// Tweens the position of its object: the world position with IsWorldSpace, else the local one.
class TweenPosition : public TweenBase {
 public:
  TweenPosition();

  bool IsWorldSpace = false;
  engine::Vec3 Source{0, 0, 0};
  engine::Vec3 Target{0, 0, 0};
  engine::Curve Curve;  // progress 0..1 to blend factor; may overshoot

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;
  // Writes the tweened position to the property this member drives.
  virtual void ApplyPosition(const engine::Vec3& position);
};

}  // namespace TovikFrameWork

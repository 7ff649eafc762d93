#pragma once

#include "framework/VectorTween.h"

namespace TovikFrameWork {

// Tweens the local scale of its object. A curve that overshoots takes the scale past Target.
class TweenScale : public VectorTween<TransformTweenFields> {
 protected:
  void Apply(const engine::Vec3& scale) override;
};

}  // namespace TovikFrameWork

#pragma once

#include "framework/VectorTween.h"

namespace TovikFrameWork {

// Tweens the position of its object: the world position with IsWorldSpace, else the local one.
class TweenPosition : public VectorTween<TransformTweenFields> {
 public:
  bool IsWorldSpace = false;

 protected:
  void ReflectLeading(engine::FieldVisitor& v) override;
  void Apply(const engine::Vec3& position) override;
};

}  // namespace TovikFrameWork

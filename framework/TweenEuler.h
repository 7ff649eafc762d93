#pragma once

#include "framework/VectorTween.h"

namespace TovikFrameWork {

// Tweens the Euler angles (degrees) of its object, the world ones with IsWorldSpace, else the
// local ones. The angles are blended as three plain numbers, not as a rotation.
class TweenEuler : public VectorTween<TransformTweenFields> {
 public:
  bool IsWorldSpace = false;

 protected:
  void ReflectLeading(engine::FieldVisitor& v) override;
  void Apply(const engine::Vec3& angles) override;
};

}  // namespace TovikFrameWork

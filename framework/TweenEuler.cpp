/*
 * Writes the blended angles to the transform, reading the space flag on each call, so changing it
 * mid-run affects the next value.
 */
#include "framework/TweenEuler.h"

#include "engine/scene/Transform.h"

namespace TovikFrameWork {

void TweenEuler::ReflectLeading(engine::FieldVisitor& v) {
  engine::Field(v, "IsWorldSpace", IsWorldSpace);
}

void TweenEuler::Apply(const engine::Vec3& angles) {
  if (IsWorldSpace) {
    GetTransform().SetEulerAngles(angles);
  } else {
    GetTransform().SetLocalEulerAngles(angles);
  }
}

}  // namespace TovikFrameWork

/*
 * Reflects the space flag ahead of the blend fields and writes each blended vector to the world or
 * the local position.
 */
#include "framework/TweenPosition.h"

#include "engine/scene/Transform.h"

namespace TovikFrameWork {

void TweenPosition::ReflectLeading(engine::FieldVisitor& v) {
  engine::Field(v, "IsWorldSpace", IsWorldSpace);
}

void TweenPosition::Apply(const engine::Vec3& position) {
  if (IsWorldSpace) {
    GetTransform().SetPosition(position);
  } else {
    GetTransform().SetLocalPosition(position);
  }
}

}  // namespace TovikFrameWork

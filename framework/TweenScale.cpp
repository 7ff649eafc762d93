/*
 * Writes each vector blended by VectorTween to the local scale.
 */
#include "framework/TweenScale.h"

#include "engine/scene/Transform.h"

namespace TovikFrameWork {

void TweenScale::Apply(const engine::Vec3& scale) {
  GetTransform().SetLocalScale(scale);
}

}  // namespace TovikFrameWork

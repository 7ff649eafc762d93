#pragma once

#include "framework/VectorTween.h"

namespace TovikFrameWork {

// Tweens the size delta of its object's rectangle transform (canvas units) from the x and y of
// the blended vector; z is not used. Without a rectangle transform it changes nothing.
class UITweenSize : public VectorTween<SizeTweenFields> {
 protected:
  void Apply(const engine::Vec3& size) override;
};

}  // namespace TovikFrameWork

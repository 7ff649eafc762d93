#pragma once

#include "framework/TweenPosition.h"

namespace TovikFrameWork {

// The position tween for UI objects: the world position with IsWorldSpace (screen pixels for a
// screen-space canvas), else the rectangle transform's anchored position with the local z.
// Without a rectangle transform the local variant moves nothing.
class UITweenPosition : public TweenPosition {
 protected:
  void Apply(const engine::Vec3& position) override;
};

}  // namespace TovikFrameWork

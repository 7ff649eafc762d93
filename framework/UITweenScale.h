#pragma once

#include "framework/TweenScale.h"

namespace TovikFrameWork {

// The scale tween for UI objects; it works exactly as TweenScale.
class UITweenScale : public TweenScale {
 public:
  UITweenScale() = default;
};

}  // namespace TovikFrameWork

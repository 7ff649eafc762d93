#pragma once

#include "framework/TweenEuler.h"

namespace TovikFrameWork {

// The Euler tween for UI objects; it works exactly as TweenEuler.
class UITweenEuler : public TweenEuler {
 public:
  UITweenEuler() = default;
};

}  // namespace TovikFrameWork

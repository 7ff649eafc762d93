#pragma once

#include <cstdint>

namespace tween {

// How a tween's fraction of time maps to its fraction of the way from start to end. Every ease
// gives 0 at 0 and 1 at 1; the back and elastic ones leave [0, 1] in between (they overshoot),
// the bounce ones touch 0 or 1 several times.
enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The ease a tween has until SetEase changes it.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// The eased fraction for the time fraction `t`; `t` is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);

}  // namespace tween

/*
 * Computes the eased fraction for a time fraction, one formula per Ease value. Evaluate settles
 * both ends first, so the formulas and the power and bounce helpers only see t strictly between 0
 * and 1. The in-out eases join two halves at t = 0.5, where both halves give 0.5.
 */
#include "tween/Ease.h"

#include <cmath>

namespace tween {
namespace {

constexpr float Pi = 3.14159265358979323846f;
// The overshoot of the back eases: about 10% past the end.
constexpr float BackOvershoot = 1.70158f;
// Each half of an in-out ease is scaled to half the height, which would shrink the overshoot to
// about 5%. The larger constant, about 2.595, brings it back to about 10%.
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;

// Four parabolas of equal curvature that meet at 1. The first rises from 0 to 1 at t = 1/d; the
// others dip to 0.75, 0.9375 and 0.984375. Each branch shifts t so that its arc's lowest point
// lies at 0. For t = 0.5 the second branch applies: t becomes about -0.04545, and the result is
// 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Multiplies `exponent` times, so an exponent of 0 gives 1.
float Pow(float base, int exponent) {
  float result = 1.0f;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

float In(int power, float t) {
  return Pow(t, power);
}
// The ease-in curve turned around in both time and value: 1 - In(power, 1 - t).
float Out(int power, float t) {
  return 1.0f - Pow(1.0f - t, power);
}
// The factor 2^(power - 1) makes the first half end at 0.5: for power 3, 4 * 0.125. The second
// half mirrors it, so t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
float InOut(int power, float t) {
  return t < 0.5f ? Pow(2.0f, power - 1) * Pow(t, power) : 1.0f - Pow(-2.0f * t + 2.0f, power) / 2.0f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Fixing the ends here also makes them exact: the InExpo formula would give about 0.001 at 0,
  // and OutExpo about 0.999 at 1.
  if (!(t > 0.0f)) return 0.0f;  // NaN included
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * Pi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * Pi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(Pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return In(2, t);
    case Ease::OutQuad:
      return Out(2, t);
    case Ease::InOutQuad:
      return InOut(2, t);
    case Ease::InCubic:
      return In(3, t);
    case Ease::OutCubic:
      return Out(3, t);
    case Ease::InOutCubic:
      return InOut(3, t);
    case Ease::InQuart:
      return In(4, t);
    case Ease::OutQuart:
      return Out(4, t);
    case Ease::InOutQuart:
      return InOut(4, t);
    case Ease::InQuint:
      return In(5, t);
    case Ease::OutQuint:
      return Out(5, t);
    case Ease::InOutQuint:
      return InOut(5, t);
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack:
      return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (BackOvershoot + 1.0f) * u * u * u + BackOvershoot * u * u;
    }
    case Ease::InOutBack: {
      constexpr float c = BackOvershootInOut;
      if (t < 0.5f) return (4.0f * t * t * ((c + 1.0f) * 2.0f * t - c)) / 2.0f;
      // Runs from -1 to 0 over the second half, so the curve starts at 0.5, passes 1 and settles
      // back on it.
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
      // A sine wave with a period of 0.3 whose height doubles every 0.1 of t. The offset 10.75
      // puts the sine at -1 when t is 1, so the curve arrives at exactly the end value.
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * Pi / 3.0f));
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * Pi / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
      constexpr float c = 2.0f * Pi / 4.5f;
      if (t < 0.5f) return -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f;
      return std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c) / 2.0f + 1.0f;
    }
    case Ease::InBounce:
      // The bounce played backwards and upside down, so the small bounces come first.
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only for a value that is not one of the enumerators, which then behaves as Linear.
  return t;
}

}  // namespace tween

#pragma once

#include <vector>

namespace engine {

// One key of a curve: the value at a time and the slopes on either side of it.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// A keyframed function of one float. Between two keys it is the cubic Hermite spline through
// them with their tangents; before the first key and after the last it holds their values.
// A default curve is the straight line from (0, 0) to (1, 1).
class Curve {
 public:
  Curve();
  explicit Curve(std::vector<Keyframe> keys);  // keys are sorted by time

  static Curve Linear(float time0, float value0, float time1, float value1);
  static Curve Constant(float value);

  float Evaluate(float time) const;  // 0 for a curve without keys
  const std::vector<Keyframe>& Keys() const { return m_keys; }
  void SetKeys(std::vector<Keyframe> keys);

 private:
  std::vector<Keyframe> m_keys;
};

}  // namespace engine

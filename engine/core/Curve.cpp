#include "engine/core/Curve.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

void SortByTime(std::vector<Keyframe>& keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

Curve::Curve() : m_keys{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}} {}

Curve::Curve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
  SortByTime(m_keys);
}

Curve Curve::Linear(float time0, float value0, float time1, float value1) {
  // Two keys at the same time have no slope between them; a flat tangent keeps it finite.
  const float slope = time1 == time0 ? 0.0f : (value1 - value0) / (time1 - time0);
  return Curve({{time0, value0, slope, slope}, {time1, value1, slope, slope}});
}

Curve Curve::Constant(float value) {
  return Curve({{0.0f, value, 0.0f, 0.0f}, {1.0f, value, 0.0f, 0.0f}});
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
  m_keys = std::move(keys);
  SortByTime(m_keys);
}

float Curve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;

  // The first key strictly after `time`; the one before it starts the segment, so dt > 0.
  const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                     [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine

#pragma once

#include "engine/core/Math.h"

namespace engine {

// A 4x4 matrix in column-major order (m[column * 4 + row]), as the shaders take it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Mat4 Identity() { return {}; }
  // Translation, then rotation, then scale applied to a point: T · R · S.
  static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
  // A right-handed view looking down +z of the eye's rotation (our cameras look along +z).
  static Mat4 LookFrom(Vec3 eye, Quat rotation);
  // Perspective projection; vertical field of view in degrees, aspect = width / height.
  static Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
  // Maps pixel coordinates (origin top-left, y down) of a width x height target to clip space.
  static Mat4 PixelOrtho(float width, float height);

  Mat4 Inverse() const;              // the identity for a singular matrix
  Vec3 MultiplyPoint(Vec3 p) const;  // with the perspective divide
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

}  // namespace engine

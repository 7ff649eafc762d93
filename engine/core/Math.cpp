#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

namespace math {

bool Approximately(float a, float b) {
  // The absolute floor is the smallest positive (subnormal) float, so two zeros, or two values
  // a few subnormal steps apart, still compare equal.
  const float floor = 8.0f * std::numeric_limits<float>::denorm_min();
  const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), floor);
  return std::fabs(b - a) < tolerance;
}

float MoveTowards(float current, float target, float maxDelta) {
  const float difference = target - current;
  if (std::fabs(difference) <= maxDelta) return target;
  return current + std::copysign(maxDelta, difference);
}

}  // namespace math

Vec3 Vec3::Normalized() const {
  const float length = Length();
  if (length <= math::NormalizeEpsilon) return Zero();
  return *this / length;
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  const Vec3 difference = target - current;
  const float distance = difference.Length();
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + difference * (maxDistance / distance);
}

namespace {

// Rotation-matrix entries of a unit quaternion, row r and column c.
struct RotationMatrix {
  float m[3][3];
};

RotationMatrix ToMatrix(Quat q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy)},
           {2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx)},
           {2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy)}}};
}

// The quaternion of an orthonormal basis given as the matrix columns right, up, forward.
Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward) {
  const float m00 = right.x, m10 = right.y, m20 = right.z;
  const float m01 = up.x, m11 = up.y, m21 = up.z;
  const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat Quat::FromEuler(Vec3 degrees) {
  // Wrapped first, so that angles which name the same turn (-30 and 330) give the same bits, and
  // angles read back from what ToEuler or a transform reported give exactly the rotation again.
  degrees = {math::WrapDegrees(degrees.x), math::WrapDegrees(degrees.y), math::WrapDegrees(degrees.z)};
  return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
         AngleAxis(degrees.z, Vec3::Forward());
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 unit = axis.Normalized();
  if (unit == Vec3::Zero()) return Identity();
  const float half = degrees * math::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.Normalized();
  if (f == Vec3::Zero()) return Identity();
  Vec3 right = Vec3::Cross(up, f).Normalized();
  if (right == Vec3::Zero()) {
    // `up` is parallel to `forward` (or zero): keep the world right axis where possible, which
    // makes looking straight up or down a pure pitch.
    Vec3 candidate = Vec3::Right();
    right = (candidate - f * Vec3::Dot(candidate, f)).Normalized();
    if (right == Vec3::Zero()) {
      candidate = Vec3::Forward();
      right = (candidate - f * Vec3::Dot(candidate, f)).Normalized();
    }
  }
  const Vec3 trueUp = Vec3::Cross(f, right);
  return FromBasis(right, trueUp, f);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = math::Clamp01(t);
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and −q are the same rotation; take the short way round.
  if (cosine < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  float wa = 1.0f - t;
  float wb = t;
  if (cosine < 0.9995f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  const Quat blended{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  return blended.Normalized();
}

Vec3 Quat::ToEuler() const {
  // With q = qy · qx · qz the rotation matrix is Ry · Rx · Rz, whose entry (1, 2) is −sin(pitch).
  const RotationMatrix r = ToMatrix(Normalized());
  const float sinPitch = math::Clamp(-r.m[1][2], -1.0f, 1.0f);
  const float pitch = std::asin(sinPitch);
  float yaw = 0.0f;
  float roll = 0.0f;
  if (std::fabs(sinPitch) < 0.99999f) {
    yaw = std::atan2(r.m[0][2], r.m[2][2]);
    roll = std::atan2(r.m[1][0], r.m[1][1]);
  } else {
    // Looking straight up or down, yaw and roll turn about the same axis: put it all in yaw.
    yaw = std::atan2(-r.m[2][0], r.m[0][0]);
  }
  return {math::WrapDegrees(pitch * math::Rad2Deg), math::WrapDegrees(yaw * math::Rad2Deg),
          math::WrapDegrees(roll * math::Rad2Deg)};
}

Quat Quat::Normalized() const {
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  if (length <= 0.0f || !std::isfinite(length)) return Identity();
  return {x / length, y / length, z / length, w / length};
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  // v' = v + 2w (u × v) + 2 u × (u × v), with u the vector part of the unit quaternion.
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = 2.0f * Vec3::Cross(u, v);
  return v + q.w * t + Vec3::Cross(u, t);
}

float math::WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative angle wraps to exactly 360 in float arithmetic.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace engine

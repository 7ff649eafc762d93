/*
 * Builds and combines the matrices that carry points from object space to clip space. Points are
 * column vectors, so in a product the right-hand matrix acts first: projection * view * model. The
 * builders start from the identity that a new Mat4 holds and write only the elements that differ,
 * and element access goes through At, except in Inverse, which works on the flat array.
 */
#include "engine/render/Mat4.h"

#include <cmath>

namespace engine {

namespace {
// Element at row r, column c.
float& At(Mat4& m, int r, int c) {
  // Columns are contiguous, so the translation in column 3 sits in m[12], m[13] and m[14].
  return m.m[c * 4 + r];
}
float At(const Mat4& m, int r, int c) {
  return m.m[c * 4 + r];
}

// Expects a unit quaternion; another length would bring scale or skew into the result. A quarter
// turn about y has w = y = 0.7071, so yy = wy = 0.5: out[0][2] becomes 1 and out[2][2] becomes 0,
// which turns +z into +x.
void Rotation3(Quat q, float out[3][3]) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  out[0][0] = 1 - 2 * (yy + zz);
  out[0][1] = 2 * (xy - wz);
  out[0][2] = 2 * (xz + wy);
  out[1][0] = 2 * (xy + wz);
  out[1][1] = 1 - 2 * (xx + zz);
  out[1][2] = 2 * (yz - wx);
  out[2][0] = 2 * (xz - wy);
  out[2][1] = 2 * (yz + wx);
  out[2][2] = 1 - 2 * (xx + yy);
}
}  // namespace

Mat4 Mat4::TRS(Vec3 position, Quat rotation, Vec3 scale) {
  float r[3][3];
  Rotation3(rotation, r);
  const float s[3] = {scale.x, scale.y, scale.z};
  Mat4 out;
  // Scaling the columns of R gives R * S, so the scale acts along the object's own axes before it
  // is rotated. The bottom row stays 0, 0, 0, 1.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) At(out, row, col) = r[row][col] * s[col];
  At(out, 0, 3) = position.x;
  At(out, 1, 3) = position.y;
  At(out, 2, 3) = position.z;
  return out;
}

// The inverse of a TRS with unit scale, written directly: the rotation is transposed and the
// translation is minus that transpose times the eye. With no rotation and the eye at z = -10, the
// last element of the z row is 10, so the world's origin lies 10 in front of the camera.
Mat4 Mat4::LookFrom(Vec3 eye, Quat rotation) {
  float r[3][3];
  Rotation3(rotation, r);
  const float e[3] = {eye.x, eye.y, eye.z};
  Mat4 out;
  for (int row = 0; row < 3; ++row) {
    float t = 0;
    for (int col = 0; col < 3; ++col) {
      At(out, row, col) = r[col][row];  // the inverse of a rotation is its transpose
      t -= r[col][row] * e[col];
    }
    At(out, row, 3) = t;
  }
  return out;
}

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
  // View space looks along +z; z maps near -> -1 and far -> +1 after the divide by z.
  const float f = 1.0f / std::tan(fovDegrees * math::Deg2Rad * 0.5f);
  // A zero or negative aspect, and below it equal clip distances, are replaced by 1 to keep the
  // divisions finite.
  const float a = aspect > 0 ? aspect : 1.0f;
  const float depth = farClip - nearClip != 0 ? farClip - nearClip : 1.0f;
  Mat4 out;
  At(out, 0, 0) = f / a;
  At(out, 1, 1) = f;
  // With near 1 and far 3 this is 4 / 2 = 2 and the next element is -6 / 2 = -3. A point at z = 1
  // gives (2 - 3) / 1 = -1, and one at z = 3 gives (6 - 3) / 3 = 1.
  At(out, 2, 2) = (farClip + nearClip) / depth;
  At(out, 2, 3) = -2.0f * farClip * nearClip / depth;
  // Copies view z into w for the divide, and the identity's 1 in the corner must be cleared or it
  // would be added to w.
  At(out, 3, 2) = 1.0f;
  At(out, 3, 3) = 0.0f;
  return out;
}

// For a target 200 x 100, x = 0 and 200 map to -1 and 1, while y = 0 and 100 map to 1 and -1; the
// negative y scale does the flip. z passes through unchanged.
Mat4 Mat4::PixelOrtho(float width, float height) {
  Mat4 out;
  At(out, 0, 0) = width > 0 ? 2.0f / width : 1.0f;
  At(out, 0, 3) = -1.0f;
  At(out, 1, 1) = height > 0 ? -2.0f / height : 1.0f;
  At(out, 1, 3) = 1.0f;
  return out;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  // The sum goes into a separate matrix, so assigning the product back to one of its operands
  // works.
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += At(a, r, k) * At(b, k, c);
      At(out, r, c) = sum;
    }
  }
  return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  const float x = At(*this, 0, 0) * p.x + At(*this, 0, 1) * p.y + At(*this, 0, 2) * p.z + At(*this, 0, 3);
  const float y = At(*this, 1, 0) * p.x + At(*this, 1, 1) * p.y + At(*this, 1, 2) * p.z + At(*this, 1, 3);
  const float z = At(*this, 2, 0) * p.x + At(*this, 2, 1) * p.y + At(*this, 2, 2) * p.z + At(*this, 2, 3);
  const float w = At(*this, 3, 0) * p.x + At(*this, 3, 1) * p.y + At(*this, 3, 2) * p.z + At(*this, 3, 3);
  // A point with w = 0 has no finite image, so it is returned undivided.
  if (w == 0.0f) return {x, y, z};
  return {x / w, y / w, z / w};
}

// Cofactor method: inv is first filled with the adjugate, the transposed matrix of signed 3x3
// minors, and then divided by the determinant. It handles a general 4x4 matrix, projections
// included.
Mat4 Mat4::Inverse() const {
  const float* s = m;
  float inv[16];
  inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
           s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
  inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
           s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
  inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
           s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
  inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
            s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
  inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
           s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
  inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
           s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
  inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
           s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
  inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
            s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
  inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
           s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
  inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
           s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
  inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
            s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
  inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
            s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
  inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
           s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
  inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
           s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
  inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
            s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
  inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] +
            s[8] * s[1] * s[6] - s[8] * s[2] * s[5];
  // Row 0 of the adjugate times column 0 of the matrix gives the determinant without computing
  // further minors.
  const float det = s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
  // Only an exact zero counts as singular, so a nearly singular matrix still yields very large
  // values. Overflow and NaN also end in the identity.
  if (det == 0.0f || !std::isfinite(det)) return Identity();
  Mat4 out;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return out;
}

}  // namespace engine

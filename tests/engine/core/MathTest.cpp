/*
 * Pins down the conventions of the maths types: clamping, tolerances, handedness, the order of
 * Euler rotations, and what degenerate input yields. Vectors are compared by component and
 * rotations through their quaternion product, since one rotation has two quaternions. Results that
 * must be exact, such as stopping on a target or falling back to zero or identity, use plain
 * equality instead of a tolerance.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Math.h"

namespace engine {
namespace {

constexpr float Tolerance = 0.0001f;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = Tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two quaternions name the same rotation when they agree up to sign.
void ExpectSameRotation(Quat a, Quat b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // For unit quaternions the dot product is the cosine of half the angle between the rotations,
  // and the absolute value removes the sign. The cosine is flat near 1, so this tolerance admits
  // about 1.6 degrees. A result that is not of unit length generally fails as well.
  EXPECT_NEAR(std::fabs(dot), 1.0f, Tolerance);
}

TEST(Math, LerpClampsTBeforeBlending) {
  struct Case {
    float t;
    float expected;
  };
  for (const Case& c :
       {Case{-1.0f, 10.0f}, Case{0.0f, 10.0f}, Case{0.25f, 15.0f}, Case{1.0f, 30.0f}, Case{2.5f, 30.0f}}) {
    EXPECT_FLOAT_EQ(math::Lerp(10.0f, 30.0f, c.t), c.expected) << "t=" << c.t;
  }
  // The unclamped form carries on along the line: 10 + 2 × 20 = 50, where the clamped one would
  // stop at 30.
  EXPECT_FLOAT_EQ(math::LerpUnclamped(10.0f, 30.0f, 2.0f), 50.0f);
  EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, 3.0f), (Vec3{2, 4, 6}));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), -1.0f), Color::Black());
}

TEST(Math, ApproximatelyUsesRelativeToleranceWithSubnormalFloor) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float a;
    float b;
    bool expected;
  };
  // The allowed difference is a millionth of the larger magnitude, or eight times the smallest
  // float where that is more. Near 1 a gap of 0.0000005 passes and 0.000002 does not; near a
  // million the allowance is 1, so 0.5 passes and 2 does not.
  const Case cases[] = {
      {0.0f, 0.0f, true},         {0.0f, -0.0f, true},
      {0.0f, 7 * tiny, true},                                 // inside the 8 × smallest-float floor
      {0.0f, 8 * tiny, false},                                // the floor is exclusive
      {0.0f, 1e-30f, false},                                  // small but far above the floor
      {1.0f, 1.0000005f, true},                               // within one part in a million
      {1.0f, 1.000002f, false},   {1e6f, 1e6f + 0.5f, true},  // the tolerance grows with the magnitude: 1
      {1e6f, 1e6f + 2.0f, false}, {-1e6f, -1e6f - 0.5f, true},
      {1.0f, -1.0f, false},
  };
  // Both orders are tried because the result must not depend on which argument is larger.
  for (const Case& c : cases) {
    EXPECT_EQ(math::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(math::Approximately(c.b, c.a), c.expected) << c.b << " vs " << c.a;
  }
}

TEST(Math, MoveTowardsStopsAtTarget) {
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_FLOAT_EQ(math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  // The target is 5 away, so a step of 2.5 covers half of each component. The step of 6 in the
  // next check overshoots and must land on the target exactly.
  ExpectNear(Vec3::MoveTowards({0, 0, 0}, {0, 3, 4}, 2.5f), {0, 1.5f, 2});
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {0, 3, 4}, 6.0f), (Vec3{0, 3, 4}));
  // Start and target coincide, so there is no direction to divide by a length.
  EXPECT_EQ(Vec3::MoveTowards({1, 1, 1}, {1, 1, 1}, 0.0f), (Vec3{1, 1, 1}));
}

TEST(Math, NormalizeGivesZeroAtOrBelowThreshold) {
  ExpectNear(Vec3{0, 3, 4}.Normalized(), {0, 0.6f, 0.8f});
  EXPECT_EQ((Vec3{0.00001f, 0, 0}).Normalized(), Vec3::Zero());
  // The length is what counts, not the components: about 0.000007 here, below the threshold of
  // 0.00001. The line above sits on the threshold and also gives zero, while twice that length
  // normalizes as usual.
  EXPECT_EQ((Vec3{0.000005f, 0.000005f, 0}).Normalized(), Vec3::Zero());
  ExpectNear((Vec3{0.00002f, 0, 0}).Normalized(), {1, 0, 0});
  EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
}

TEST(Quat, RotatesAxesByRightHandRule) {
  struct Case {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
  };
  // With x right, y up and z forward, a positive angle turns z to x about y, y to z about x, and x
  // to y about z.
  const Case cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // yaw right turns forward to +x
      {{0, -90, 0}, Vec3::Forward(), -Vec3::Right()},
      {{90, 0, 0}, Vec3::Forward(), -Vec3::Up()},  // pitch 90 looks down
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},     // roll about forward
      {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
      // Roll first, then pitch, then yaw: (1,0,0) → (0,1,0) → (0,0,1) → (1,0,0).
      {{90, 90, 90}, Vec3::Right(), Vec3::Right()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Quat::FromEuler(c.euler) * c.input, c.expected);
  }
}

TEST(Quat, FromEulerComposesYawPitchRoll) {
  const Vec3 euler{30, 50, 70};
  // The product reads yaw, pitch, roll from the left, but a vector meets the rightmost factor
  // first, so roll is applied before pitch and yaw.
  const Quat composed = Quat::AngleAxis(euler.y, Vec3::Up()) * Quat::AngleAxis(euler.x, Vec3::Right()) *
                        Quat::AngleAxis(euler.z, Vec3::Forward());
  ExpectSameRotation(Quat::FromEuler(euler), composed);
  // Composition applies the right-hand factor first.
  const Vec3 v{0.3f, -1.2f, 2.0f};
  const Quat a = Quat::FromEuler({10, 20, 30});
  const Quat b = Quat::FromEuler({-40, 5, 60});
  ExpectNear((a * b) * v, a * (b * v));
  ExpectNear(a.Inverse() * (a * v), v);
}

TEST(Quat, EulerRoundTripsIntoZeroTo360) {
  struct Case {
    Vec3 euler;
    Vec3 expected;
  };
  // Pitches here stay within 90 degrees of level, where a rotation has a single set of angles, so
  // the inputs can be compared directly. Negative angles and those past 360 come back wrapped: -10
  // as 350, 400 as 40.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},      {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
      {{45, 400, 0}, {45, 40, 0}}, {{80, 270, 190}, {80, 270, 190}}, {{300, 10, 359}, {300, 10, 359}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    const Vec3 back = Quat::FromEuler(c.euler).ToEuler();
    // These are degrees that have been through trigonometric functions and back, hence the wider
    // tolerance.
    ExpectNear(back, c.expected, 0.01f);
    for (float angle : {back.x, back.y, back.z}) {
      EXPECT_GE(angle, 0.0f);
      // The upper end is excluded, so a tiny negative angle must not round up to 360 when wrapped.
      EXPECT_LT(angle, 360.0f);
    }
  }
}

TEST(Quat, EulerAtStraightDownKeepsTheRotation) {
  // At pitch ±90 yaw and roll share an axis; any split must still give the same rotation.
  for (const Vec3 euler : {Vec3{90, 30, 20}, Vec3{270, 45, 0}}) {
    const Quat q = Quat::FromEuler(euler);
    ExpectSameRotation(Quat::FromEuler(q.ToEuler()), q);
  }
}

TEST(Quat, LookRotationPointsForwardWithUpKept) {
  const Vec3 targets[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -5}, {1, 1, 1}, {-2, 0.5f, 3}};
  for (const Vec3 target : targets) {
    SCOPED_TRACE(testing::Message() << target.x << "," << target.y << "," << target.z);
    const Quat q = Quat::LookRotation(target);
    ExpectNear(q * Vec3::Forward(), target.Normalized());
    // Up stays in the vertical plane through the forward direction, tilted up, not down.
    const Vec3 up = q * Vec3::Up();
    // The cross product is the sideways axis, so a zero dot product means that no roll has crept
    // in. None of the targets is vertical, which would make that axis zero.
    EXPECT_NEAR(Vec3::Dot(up, Vec3::Cross(Vec3::Up(), target).Normalized()), 0.0f, Tolerance);
    EXPECT_GT(up.y, 0.0f);
  }
  ExpectSameRotation(Quat::LookRotation({0, 0, 1}), Quat::Identity());
  ExpectSameRotation(Quat::LookRotation({1, 0, 0}), Quat::FromEuler({0, 90, 0}));
}

TEST(Quat, LookRotationDegenerateInputsStayFinite) {
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
  // Looking straight up with the default up: a pure pitch of −90.
  const Quat up = Quat::LookRotation(Vec3::Up());
  // A vertical direction is parallel to the default up, so their cross product cannot supply the
  // sideways axis and another has to be chosen.
  ExpectNear(up * Vec3::Forward(), Vec3::Up());
  ExpectSameRotation(up, Quat::FromEuler({-90, 0, 0}));
  ExpectNear(Quat::LookRotation(-Vec3::Up()) * Vec3::Forward(), -Vec3::Up());
}

TEST(Quat, SlerpClampsAndTakesShortWay) {
  const Quat a = Quat::Identity();
  const Quat b = Quat::FromEuler({0, 90, 0});
  ExpectSameRotation(Quat::Slerp(a, b, 0.5f), Quat::FromEuler({0, 45, 0}));
  ExpectSameRotation(Quat::Slerp(a, b, -1.0f), a);
  ExpectSameRotation(Quat::Slerp(a, b, 2.0f), b);
  // The negated quaternion is the same 90 degree turn but has a negative dot product with `a`.
  // Blending without flipping the sign would go the long way round and stop at -135 degrees
  // instead of 45.
  const Quat negated{-b.x, -b.y, -b.z, -b.w};
  ExpectSameRotation(Quat::Slerp(a, negated, 0.5f), Quat::FromEuler({0, 45, 0}));
  // Equal ends have no angle between them, where the usual division by its sine would break down.
  ExpectSameRotation(Quat::Slerp(b, b, 0.3f), b);
}

TEST(Quat, NormalizedOfZeroIsIdentity) {
  EXPECT_EQ((Quat{0, 0, 0, 0}).Normalized(), Quat::Identity());
  // The length is the square root of 8, so each 2 becomes about 0.707, the square root of one
  // half.
  const Quat q = Quat{0, 2, 0, 2}.Normalized();
  EXPECT_NEAR(q.y, std::sqrt(0.5f), Tolerance);
  // A zero axis names no direction to turn about, so the angle is ignored.
  EXPECT_EQ(Quat::AngleAxis(30.0f, Vec3::Zero()), Quat::Identity());
}

}  // namespace
}  // namespace engine

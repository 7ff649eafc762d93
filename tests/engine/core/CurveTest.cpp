#include <gtest/gtest.h>

#include "engine/core/Curve.h"

namespace engine {
namespace {

TEST(Curve, DefaultIsTheStraightLineFromZeroToOne) {
  const Curve curve;
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) EXPECT_NEAR(curve.Evaluate(t), t, 1e-6f) << t;
  EXPECT_FLOAT_EQ(curve.Evaluate(-3.0f), 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(4.0f), 1.0f);
}

TEST(Curve, LinearFollowsItsLine) {
  const Curve curve = Curve::Linear(2.0f, 10.0f, 6.0f, 2.0f);
  for (float t : {2.0f, 3.0f, 4.5f, 6.0f})
    EXPECT_NEAR(curve.Evaluate(t), 10.0f - 2.0f * (t - 2.0f), 1e-5f) << t;
  // Keys at one time must not divide by zero.
  EXPECT_FLOAT_EQ(Curve::Linear(1.0f, 3.0f, 1.0f, 5.0f).Evaluate(0.0f), 3.0f);
}

TEST(Curve, HermiteBetweenKeysMatchesHandComputation) {
  // Keys (1, 2, out 4) and (3, 0, in −1): dt = 2. At t = 1.5, s = 0.25:
  // h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = −0.046875
  // value = 0.84375·2 + 0.140625·2·4 + 0.15625·0 + (−0.046875)·2·(−1) = 2.90625
  const Curve curve({{3.0f, 0.0f, -1.0f, 7.0f}, {1.0f, 2.0f, 9.0f, 4.0f}});  // given out of order
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 2.90625f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 0.0f);
  ASSERT_EQ(curve.Keys().size(), 2u);
  EXPECT_FLOAT_EQ(curve.Keys()[0].time, 1.0f);
}

TEST(Curve, PicksTheSegmentHoldingTheTime) {
  Curve curve;
  curve.SetKeys({{2.0f, 5.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 0.0f, 0.0f}});
  // Flat tangents: each segment's midpoint is the mean of its ends.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 3.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 4.0f);
}

TEST(Curve, ClampsOutsideKeysAndHandlesFewKeys) {
  const Curve curve({{0.0f, 1.0f, 5.0f, 5.0f}, {1.0f, 2.0f, 5.0f, 5.0f}});
  EXPECT_FLOAT_EQ(curve.Evaluate(-10.0f), 1.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(10.0f), 2.0f);

  const Curve single({{0.5f, 7.0f, 3.0f, 3.0f}});
  for (float t : {-1.0f, 0.5f, 2.0f}) EXPECT_FLOAT_EQ(single.Evaluate(t), 7.0f) << t;

  EXPECT_FLOAT_EQ(Curve(std::vector<Keyframe>{}).Evaluate(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(Curve::Constant(4.0f).Evaluate(0.3f), 4.0f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the easing curves as pure functions of time, first through rules shared by the whole set
 * and then through hand-computed points. The shared rules fix the two ends, the behaviour outside
 * 0 to 1 and which curves may leave that range. Tweens depend on the ends being exact, since the
 * last value written is the target itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tween/Ease.h"

namespace tween {
namespace {

// Walks the numeric values from Linear to InOutBounce. An ease added between them is picked up by
// itself, but one placed after InOutBounce would go untested until this bound is moved.
std::vector<Ease> AllEases() {
  std::vector<Ease> all;
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    all.push_back(static_cast<Ease>(e));
  }
  return all;
}

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndHoldsOutsideTheRange) {
  for (Ease ease : AllEases()) {
    SCOPED_TRACE(static_cast<int>(ease));
    EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 3.0f), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp could let it through. It must count as
    // the start, or it would spread into transforms.
    EXPECT_EQ(Evaluate(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Continuous at the ends: a tween's last frame before its end is close to the end value.
    EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
    EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0f, 0.01f);
  }
}

TEST(Ease, KnownValuesInsideThePass) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The values follow from the curve formulas. InOutQuad at 0.25 is 2 × 0.25² = 0.125, OutExpo at
  // 0.1 is 1 − 2^(−1) = 0.5, and OutBounce at 1/2.75 is the first touch of the end value.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},  {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InOutSine, 0.5f, 0.5f},    {Ease::OutSine, 1.0f / 3.0f, 0.5f},
      {Ease::OutExpo, 0.1f, 0.5f},      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(Ease, OnlyBackAndElasticOvershootAndThePlainOnesRiseSteadily) {
  for (Ease ease : AllEases()) {
    SCOPED_TRACE(static_cast<int>(ease));
    float lo = 0.0f;
    float hi = 1.0f;
    bool rising = true;
    float previous = 0.0f;
    for (int i = 1; i <= 1000; ++i) {
      const float v = Evaluate(ease, static_cast<float>(i) / 1000.0f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      // The small allowance keeps float rounding between neighbouring samples from counting as a
      // fall.
      rising = rising && v >= previous - 1e-6f;
      previous = v;
    }
    const bool overshoots = ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack ||
                            ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
    const bool bounces = ease == Ease::InBounce || ease == Ease::OutBounce || ease == Ease::InOutBounce;
    // An equality, so it works both ways: back and elastic curves must leave the range, and the
    // others, bounces included, must stay inside it.
    EXPECT_EQ(lo < -1e-4f || hi > 1.0f + 1e-4f, overshoots);
    if (!overshoots && !bounces) {
      EXPECT_TRUE(rising);
    }
  }
  // The two curves are sampled at mirrored times, 0.7 and 1 − 0.7, where one should be as far
  // above 1 as the other is below 0.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.05f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), -0.05f);
}

}  // namespace
}  // namespace tween

/*
 * Checks that TweenScale starts with a straight curve and that a curve rising above 1 carries the
 * scale past its target.
 */
#include <gtest/gtest.h>

#include "framework/TweenScale.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

class TweenScaleTest : public tweentest::TweenWorld {};

TEST_F(TweenScaleTest, DefaultCurveIsTheStraightLineAndAnOvershootingCurvePassesTheTarget) {
  engine::SceneObject& tip = Make("Tip");
  auto& straight = tip.AddComponent<TweenScale>();
  EXPECT_FLOAT_EQ(straight.Curve.Evaluate(0.25f), 0.25f);

  engine::SceneObject& popped = Make("Popped");
  auto& t = popped.AddComponent<TweenScale>();
  t.Source = {0, 0, 0};
  t.Target = {1, 1, 1};
  t.Duration = 1.0f;
  // The curve ends at 1.2 and the blend is not held to the range: 0 + (1 - 0) * 1.2 = 1.2, which
  // is what makes a pop overshoot possible.
  t.Curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.2f);
  Frames(4);
  EXPECT_NEAR(popped.GetTransform().LocalScale().x, 1.2f, 1e-5f);
}

}  // namespace
}  // namespace TovikFrameWork

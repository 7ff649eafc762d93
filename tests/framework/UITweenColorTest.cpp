/*
 * Checks that UITweenColor blends all four channels along its curve, starts out with white at both
 * ends, and limits alpha alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiImage.h"
#include "framework/UITweenColor.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

using engine::Color;

class UITweenColorTest : public tweentest::TweenWorld {};

TEST_F(UITweenColorTest, BlendsAllChannelsAndHoldsOnlyAlphaToTheRange) {
  engine::SceneObject& icon = Make("Icon");
  auto& image = icon.AddComponent<engine::UiImage>();
  auto& t = icon.AddComponent<UITweenColor>();
  EXPECT_EQ(t.source, Color::White());
  EXPECT_EQ(t.target, Color::White());
  t.source = {0, 0, 0, 0.5f};
  t.target = {1, 0.5f, 0.25f, 1};
  t.Duration = 1.0f;
  t.curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 2.0f);  // overshoots twice the way
  // At the end the curve gives 2, so red is 0 + 1 * 2 = 2 and stays above 1. Alpha would be 0.5 +
  // 0.5 * 2 = 1.5 and is held to 1.
  Frames(4);
  const Color c = image.GetColor();
  EXPECT_NEAR(c.r, 2.0f, 1e-5f);
  EXPECT_NEAR(c.g, 1.0f, 1e-5f);
  EXPECT_NEAR(c.b, 0.5f, 1e-5f);
  EXPECT_EQ(c.a, 1.0f);
}

}  // namespace
}  // namespace TovikFrameWork

/*
 * Checks that a size tween writes the x and y of its moving value into the size delta of the
 * rectangle transform on its own object, and that it plays without effect on an object that has
 * none.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "framework/UITweenSize.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

class UITweenSizeTest : public tweentest::TweenWorld {};

TEST_F(UITweenSizeTest, DrivesTheSizeDeltaFromXAndYAndDropsZ) {
  engine::SceneObject& bar = Make("Bar");
  auto& rect = bar.AddComponent<engine::RectTransform>();
  auto& t = bar.AddComponent<UITweenSize>();
  t.source = {0, 0, 0};
  // The z of 7 has no place in a two-component size delta, so the end value must compare as
  // exactly 200 by 100.
  t.target = {200, 100, 7};
  t.Duration = 0.5f;
  t.Play();
  EXPECT_EQ(rect.SizeDelta(), (engine::Vec2{0, 0}));
  Frames(2);
  EXPECT_EQ(rect.SizeDelta(), (engine::Vec2{200, 100}));
  EXPECT_EQ(t.rectTransform(), &rect);
}

TEST_F(UITweenSizeTest, WithoutARectangleTransformNothingChangesAndNothingBreaks) {
  engine::SceneObject& plain = Make("Plain");
  auto& t = plain.AddComponent<UITweenSize>();
  t.target = {10, 10, 0};
  t.Duration = 0.25f;
  t.Play();
  Frames(2);
  EXPECT_EQ(t.rectTransform(), nullptr);
  plain.AddComponent<engine::RectTransform>();  // looked up again while the cache is empty
  EXPECT_NE(t.rectTransform(), nullptr);
}

}  // namespace
}  // namespace TovikFrameWork

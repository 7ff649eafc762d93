/*
 * Checks which position UITweenPosition writes on a UI object: the anchored one in local mode, the
 * world one in world mode. One tween serves both halves, replayed after its mode and ends are
 * changed.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "framework/UITweenPosition.h"
#include "tests/framework/TweenTestWorld.h"

namespace TovikFrameWork {
namespace {

using engine::Vec3;

class UITweenPositionTest : public tweentest::TweenWorld {};

TEST_F(UITweenPositionTest, LocalModeMovesTheAnchoredPositionWorldModeTheWorldPosition) {
  engine::SceneObject& parent = Make("Panel");
  parent.AddComponent<engine::RectTransform>();
  // The parent stands away from the origin, so world values mistaken for local ones would land at
  // (800, 1400) in the second half.
  parent.GetTransform().SetLocalPosition({300, 500, 0});
  engine::SceneObject& coin = parent.CreateChild("Coin");
  auto& rect = coin.AddComponent<engine::RectTransform>();
  auto& t = coin.AddComponent<UITweenPosition>();
  t.Source = {0, 0, 0};
  t.Target = {40, -20, 3};
  t.Duration = 0.5f;
  Frames(2);
  EXPECT_EQ(rect.AnchoredPosition3D(), (Vec3{40, -20, 3}));

  t.IsWorldSpace = true;
  t.Source = {100, 100, 0};
  t.Target = {500, 900, 0};
  // The first pass has finished, so without a new start the changed ends would have no effect.
  t.Play();
  Frames(2);
  const Vec3 p = coin.GetTransform().Position();
  EXPECT_NEAR(p.x, 500.0f, 1e-3f);
  EXPECT_NEAR(p.y, 900.0f, 1e-3f);
}

}  // namespace
}  // namespace TovikFrameWork
